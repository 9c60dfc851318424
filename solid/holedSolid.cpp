#include "solid/holedSolid.h"

#include "holes/validCells.h"
#include "solid/solidBuilder.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

// Where two valid cells touch only diagonally at a sample, the cell below
// the sample takes a second vertex there (see holedSolid.h).
bool pinched(const HeightField &field, int c, int r)
{
    if (c <= 0 || r <= 0 || c + 1 >= field.width || r + 1 >= field.height)
        return false;
    const bool nw = field.cellValid(c - 1, r - 1), ne = field.cellValid(c, r - 1);
    const bool sw = field.cellValid(c - 1, r), se = field.cellValid(c, r);
    return (nw && se && !ne && !sw) || (ne && sw && !nw && !se);
}

struct Top {
    TriangleMesh mesh;
    // For each sample: its vertex for the cells above it, and for the cells
    // below it (the same unless pinched).
    std::vector<std::uint32_t> above, below;
};

Top placedTop(const HeightField &field, const ModelFrame &frame, bool solid)
{
    Top top;
    top.above = cellCornerIds(field);
    top.below = top.above;
    TriangleMesh &mesh = top.mesh;
    for (int r = 0; r < field.height; ++r)
        for (int c = 0; c < field.width; ++c)
            if (top.above[field.index(c, r)] != kNoVertex)
                mesh.vertices.push_back({frame.x(c), frame.y(r), frame.z(field.heightAt(c, r))});
    if (mesh.vertices.empty())
        throw std::invalid_argument(
            "no cell of the map has a height at all four corners, so it has no surface");
    if (solid)
        for (int r = 1; r + 1 < field.height; ++r)
            for (int c = 1; c + 1 < field.width; ++c)
                if (pinched(field, c, r)) {
                    top.below[field.index(c, r)] = std::uint32_t(mesh.vertices.size());
                    mesh.vertices.push_back(mesh.vertices[top.above[field.index(c, r)]]);
                }
    for (int r = 0; r + 1 < field.height; ++r)
        for (int c = 0; c + 1 < field.width; ++c)
            if (field.cellValid(c, r)) {
                // The cell lies below its top corners and above its bottom ones.
                const std::uint32_t tl = top.below[field.index(c, r)],
                                    tr = top.below[field.index(c + 1, r)];
                const std::uint32_t bl = top.above[field.index(c, r + 1)],
                                    br = top.above[field.index(c + 1, r + 1)];
                mesh.triangles.push_back(facingUp({tl, tr, bl}, frame));
                mesh.triangles.push_back(facingUp({tr, br, bl}, frame));
            }
    return top;
}

} // namespace

TriangleMesh holedModel(const HeightField &field, const ModelFrame &frame, bool solid)
{
    if (solid)
        requireSolidSize(field);
    Top top = placedTop(field, frame, solid);
    TriangleMesh mesh = std::move(top.mesh);
    if (!solid)
        return mesh;
    const float bottom = bottomLevel(field, frame);
    const auto topVertices = std::uint32_t(mesh.vertices.size());
    const auto topTriangles = mesh.triangles.size();
    if (2 * std::uint64_t(topVertices) > 0xffffffffu)
        throw std::runtime_error("the solid has more vertices than 32-bit indices can count");
    // Vertex v's twin on the bottom is v + topVertices.
    for (std::uint32_t v = 0; v < topVertices; ++v)
        mesh.vertices.push_back({mesh.vertices[v].x, mesh.vertices[v].y, bottom});
    mesh.triangles.reserve(2 * topTriangles);
    for (std::size_t i = 0; i < topTriangles; ++i) {
        const MeshTriangle t = mesh.triangles[i];
        mesh.triangles.push_back({t.a + topVertices, t.c + topVertices, t.b + topVertices});
    }
    // A wall along each side of a valid cell whose neighbour across it is
    // missing or off the map. In sample order the cell's own triangles run
    // its sides tl -> tr, tr -> br, br -> bl, bl -> tl; a mirroring frame
    // turns them over.
    const auto wall = [&](std::uint32_t a, std::uint32_t b) {
        if (frame.northUp)
            std::swap(a, b);
        // The wall uses the top edge a -> b backwards, as the full grid's do.
        mesh.triangles.push_back({b, a, a + topVertices});
        mesh.triangles.push_back({b, a + topVertices, b + topVertices});
    };
    const auto missing = [&](int c, int r) {
        return c < 0 || r < 0 || c + 1 >= field.width || r + 1 >= field.height ||
               !field.cellValid(c, r);
    };
    for (int r = 0; r + 1 < field.height; ++r)
        for (int c = 0; c + 1 < field.width; ++c) {
            if (!field.cellValid(c, r))
                continue;
            const std::uint32_t tl = top.below[field.index(c, r)],
                                tr = top.below[field.index(c + 1, r)];
            const std::uint32_t bl = top.above[field.index(c, r + 1)],
                                br = top.above[field.index(c + 1, r + 1)];
            if (missing(c, r - 1))
                wall(tl, tr);
            if (missing(c + 1, r))
                wall(tr, br);
            if (missing(c, r + 1))
                wall(br, bl);
            if (missing(c - 1, r))
                wall(bl, tl);
        }
    return mesh;
}
