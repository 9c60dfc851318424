// The result of a conversion: the grid point table, its normals and the
// strip over it.
#pragma once

#include "surface/gridNormals.h"
#include "surface/gridPoints.h"
#include "surface/vec.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// A vertex of the strip as the mesh lists it.
struct StripVertex {
    Vec3f position;
    Vec3f normal;
    Rgba colour;
    Vec2f texCoord;
};

struct DepthMesh {
    int width = 0;
    int height = 0;
    std::vector<GridPoint> points;    // the grid point table
    GridNormalTable normals;          // one per point, for the viewer's lighting
    std::vector<std::uint32_t> strip; // the strip vertex list, as table indices
    // The map has samples without a height: strip then holds separate
    // triangles over the valid cells (validCellIndices.h), drawn as such,
    // and no coarse stand-in, which would cover the holes.
    bool holes = false;

    std::size_t vertexCount() const { return strip.size(); }
    // Position and colour of its grid point, normal (0, 0, 0), texture coordinate (0, 0).
    StripVertex vertex(std::size_t i) const;
    bool empty() const { return strip.empty(); }
};

// The steps of a conversion, in their order.
enum class ConversionStep { Points, Normals, Strip };
// Called as each step begins; it may throw to stop the conversion there.
using StepBegun = std::function<void(ConversionStep)>;

// Builds the table row by row (reporting each row), then its normals and the
// strip, which for a map with no-data samples is the valid cells' triangles.
DepthMesh convertDepthMap(const HeightField &map, int heightPosition,
                          const RowProgress &progress = {}, const StepBegun &stepBegun = {});
