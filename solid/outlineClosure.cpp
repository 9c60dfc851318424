#include "solid/outlineClosure.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using Edge = std::pair<std::uint32_t, std::uint32_t>;

// The top's directed edges with no reverse, in the order their triangles
// list them, so the walls come out the same every time.
std::vector<Edge> outlineEdges(const TriangleMesh &top)
{
    std::vector<Edge> all;
    all.reserve(3 * top.triangles.size());
    for (const MeshTriangle &t : top.triangles)
        all.insert(all.end(), {{t.a, t.b}, {t.b, t.c}, {t.c, t.a}});
    std::vector<Edge> sorted = all;
    std::sort(sorted.begin(), sorted.end());
    std::vector<Edge> outline;
    for (const Edge &e : all)
        if (!std::binary_search(sorted.begin(), sorted.end(), Edge{e.second, e.first}))
            outline.push_back(e);
    return outline;
}

} // namespace

std::size_t outlineEdgeCount(const TriangleMesh &top) { return outlineEdges(top).size(); }

void closeOutline(TriangleMesh &top, float bottom)
{
    const auto n = std::uint32_t(top.vertices.size());
    if (2 * std::uint64_t(top.vertices.size()) > std::numeric_limits<std::uint32_t>::max())
        throw std::runtime_error("the solid has more vertices than 32-bit indices can count");
    const std::vector<Edge> outline = outlineEdges(top);
    const std::size_t triangles = top.triangles.size();
    top.vertices.reserve(2 * std::size_t(n));
    for (std::uint32_t v = 0; v < n; ++v) {
        const MeshVertex p = top.vertices[v];
        top.vertices.push_back({p.x, p.y, bottom});
    }
    top.triangles.reserve(triangles + outlineClosureTriangles(triangles, outline.size()));
    // The wall uses the top edge a -> b backwards, and its bottom twin
    // forwards, which the bottom then uses backwards.
    for (const auto &[a, b] : outline) {
        top.triangles.push_back({b, a, n + a});
        top.triangles.push_back({b, n + a, n + b});
    }
    for (std::size_t t = 0; t < triangles; ++t) {
        const MeshTriangle up = top.triangles[t];
        top.triangles.push_back({n + up.a, n + up.c, n + up.b});
    }
}
