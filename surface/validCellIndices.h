// What the viewer draws of a grid with samples without a height: a list of
// triangles, two per cell whose four corners have a height, split as the
// serpentine strip splits them. A strip would need joins across the holes,
// and the wireframe and point modes draw a join's edges.
#pragma once

#include "heightfield/heightField.h"

#include <cstdint>
#include <vector>

// Three indices into the row-major grid point table per triangle; empty when
// no cell is valid. Throws std::length_error when the grid is too large to
// be drawn in one call.
std::vector<std::uint32_t> buildValidCellTriangles(const HeightField &map);
