// The grid surface of a map with samples without a height: the cells whose
// four corners have one, two triangles each, split as the full grid's
// writers split them; the cells with a missing corner are left out.
#pragma once

#include "heightfield/heightField.h"
#include "trimesh/triangleMesh.h"

#include <cstdint>
#include <vector>

// Vertex ids of the samples the surface uses (a corner of a valid cell),
// numbered densely in row-major order; kNoVertex for every other sample,
// so a file holds no point a triangle does not use.
inline constexpr std::uint32_t kNoVertex = 0xffffffffu;
std::vector<std::uint32_t> cellCornerIds(const HeightField &map);

// The surface in sample positions (x = column, y = row, z = the height as
// the writers store it), as the adaptive mesher gives its meshes, so the
// indexed-mesh writers take it as they are. Per valid cell in row-major
// order: (topLeft, topRight, bottomLeft), (topRight, bottomRight,
// bottomLeft). Throws std::invalid_argument when no cell is valid, and
// std::runtime_error when the vertices do not fit 32-bit indices.
TriangleMesh validCellSurface(const HeightField &map);

// The number of cells with a height at all four corners.
std::size_t validCellCount(const HeightField &map);
