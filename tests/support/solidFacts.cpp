/*
 * Measures a mesh in passes: edges for closedness, vertices for duplicates and the bounding box,
 * facets for volume and top area, and last the top vertices on the box's sides. The order matters,
 * since prismSum needs the final lowest z and the border test needs the final box. Triangle
 * indices must be below the vertex count, because they are used without a check.
 */
#include "tests/support/solidFacts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

using Edge = std::pair<std::uint32_t, std::uint32_t>;

} // namespace

SolidFacts solidFacts(const ReadMesh &mesh)
{
    SolidFacts facts;
    std::map<Edge, int> directed, undirected;
    for (const auto &t : mesh.triangles)
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = t[std::size_t(k)], b = t[std::size_t((k + 1) % 3)];
            // Neighbours wound alike cross a shared edge in opposite directions, so (1,2) and
            // (2,1) each count once. If one is flipped, (1,2) counts twice, while the undirected
            // count stays 2 and shows nothing.
            ++directed[{a, b}];
            ++undirected[{std::min(a, b), std::max(a, b)}];
        }
    // Adds one per offending edge, however often it is used.
    for (const auto &[edge, n] : directed)
        facts.directedEdgesNotOnce += n != 1;
    for (const auto &[edge, n] : undirected)
        facts.undirectedEdgesNotTwice += n != 2;

    std::map<std::array<float, 3>, int> seen;
    // Each repeat after the first adds one, so three equal vertices give 2. Comparison is by float
    // value, so 0.0 and -0.0 are duplicates here.
    for (const auto &p : mesh.vertices)
        facts.duplicateVertices += ++seen[p] > 1;
    // A mesh without vertices keeps these infinities.
    facts.low = {INFINITY, INFINITY, INFINITY};
    facts.high = {-INFINITY, -INFINITY, -INFINITY};
    for (const auto &p : mesh.vertices)
        for (std::size_t i = 0; i < 3; ++i) {
            facts.low[i] = std::min(facts.low[i], double(p[i]));
            facts.high[i] = std::max(facts.high[i], double(p[i]));
        }
    // Exact equality works because the limits are these same coordinates, widened to double
    // without rounding.
    auto on = [&](const std::array<float, 3> &p) {
        return p[0] == facts.low[0] || p[0] == facts.high[0] || p[1] == facts.low[1] ||
               p[1] == facts.high[1];
    };
    std::vector<bool> topVertex(mesh.vertices.size());
    for (const auto &t : mesh.triangles) {
        const auto &p = mesh.vertices[t[0]], &q = mesh.vertices[t[1]], &r = mesh.vertices[t[2]];
        const double u[3] = {double(q[0]) - p[0], double(q[1]) - p[1], double(q[2]) - p[2]};
        const double v[3] = {double(r[0]) - p[0], double(r[1]) - p[1], double(r[2]) - p[2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                             u[0] * v[1] - u[1] * v[0]};
        // Counts facets whose cross product is exactly zero; a very thin facet is not one.
        facts.degenerateFacets += n[0] == 0 && n[1] == 0 && n[2] == 0;
        // Each facet's tetrahedron with the origin.
        facts.volume += (double(p[0]) * (double(q[1]) * r[2] - double(q[2]) * r[1]) +
                         double(p[1]) * (double(q[2]) * r[0] - double(q[0]) * r[2]) +
                         double(p[2]) * (double(q[0]) * r[1] - double(q[1]) * r[0])) /
                        6;
        if (n[2] > 0) {
            const double area = n[2] / 2;
            facts.topArea += area;
            // Area times mean height above the lowest z. With n[2] = 4 the area is 2, and corners
            // 3, 3 and 6 above it average 4, which adds 8.
            facts.prismSum += area * ((double(p[2]) + q[2] + r[2]) / 3 - facts.low[2]);
            ++facts.topFacets;
            for (std::uint32_t id : t)
                topVertex[id] = true;
        }
    }
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i)
        facts.borderVertices += topVertex[i] && on(mesh.vertices[i]);
    return facts;
}
