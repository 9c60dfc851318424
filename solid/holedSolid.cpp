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
    // The top's boundary: its directed edges whose reverse no triangle has.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
    edges.reserve(3 * topTriangles);
    for (std::size_t i = 0; i < topTriangles; ++i) {
        const MeshTriangle t = mesh.triangles[i];
        edges.push_back({t.a, t.b});
        edges.push_back({t.b, t.c});
        edges.push_back({t.c, t.a});
    }
    std::sort(edges.begin(), edges.end());
    mesh.triangles.reserve(4 * topTriangles + 2 * edges.size());
    for (std::size_t i = 0; i < topTriangles; ++i) {
        const MeshTriangle t = mesh.triangles[i];
        mesh.triangles.push_back({t.a + topVertices, t.c + topVertices, t.b + topVertices});
    }
    for (const auto &[a, b] : edges)
        if (!std::binary_search(edges.begin(), edges.end(), std::pair{b, a})) {
            // The wall uses the top edge a -> b backwards, as the full grid's do.
            mesh.triangles.push_back({b, a, a + topVertices});
            mesh.triangles.push_back({b, a + topVertices, b + topVertices});
        }
    return mesh;
}
