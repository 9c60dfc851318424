// The indexed triangle mesh every writer takes besides the full grid: each
// vertex once, triangles as three 0-based indices, counter-clockwise seen
// from outside (from +z for a height surface, in column, row, height axes).
// Positions are final: writers put these float bits out as they are.
#pragma once

#include <cstdint>
#include <vector>

struct MeshVertex {
    float x, y, z;
};
static_assert(sizeof(MeshVertex) == 12, "vertices pack as three floats");

struct MeshTriangle {
    std::uint32_t a, b, c;
};
static_assert(sizeof(MeshTriangle) == 12, "triangles pack as three indices");

struct TriangleMesh {
    std::vector<MeshVertex> vertices;
    std::vector<MeshTriangle> triangles;
};
