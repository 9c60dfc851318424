/*
 * Gives the side walls of a solid their own vertices, so that normals averaged per vertex do not
 * blend across its edges. One pass finds the bounding box; a second sorts each triangle by the box
 * side it lies on and points the corners of wall triangles at copies made on first use.
 */
#include "gltf/sharpEdges.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace {

// The side of the bounding box all of t's corners lie on: 0 to 3, or -1.
int wallOf(const TriangleMesh &mesh, const MeshTriangle &t, const MeshVertex &low,
           const MeshVertex &high)
{
    const MeshVertex &a = mesh.vertices[t.a], &b = mesh.vertices[t.b], &c = mesh.vertices[t.c];
    // Exact float comparison works here because the limits are themselves values taken from the
    // vertices.
    auto all = [&](float MeshVertex::*axis, float value) {
        return a.*axis == value && b.*axis == value && c.*axis == value;
    };
    if (all(&MeshVertex::x, low.x))
        return 0;
    if (all(&MeshVertex::x, high.x))
        return 1;
    if (all(&MeshVertex::y, low.y))
        return 2;
    if (all(&MeshVertex::y, high.y))
        return 3;
    return -1;
}

} // namespace

TriangleMesh withSharpEdges(TriangleMesh solid)
{
    if (solid.vertices.empty())
        return solid;
    MeshVertex low = solid.vertices[0], high = low;
    for (const MeshVertex &v : solid.vertices) {
        low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
        high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
    }
    // (vertex, wall) -> the vertex's copy on that wall.
    std::unordered_map<std::uint64_t, std::uint32_t> copies;
    for (MeshTriangle &t : solid.triangles) {
        const int wall = wallOf(solid, t, low, high);
        if (wall < 0)
            continue;
        for (std::uint32_t *corner : {&t.a, &t.b, &t.c}) {
            // Four walls per vertex make the key unique: vertex 5 on wall 2 gives 22. A vertex on
            // a vertical box edge thus gets one copy for each of its two walls.
            const std::uint64_t key = std::uint64_t(*corner) * 4 + std::uint64_t(wall);
            auto [at, added] = copies.try_emplace(key, std::uint32_t(solid.vertices.size()));
            if (added) {
                // Checked before the push, so the index just stored in the map still fits 32 bits.
                if (solid.vertices.size() >= std::numeric_limits<std::uint32_t>::max())
                    throw std::runtime_error(
                        "the solid has more vertices than 32-bit indices can count");
                solid.vertices.push_back(solid.vertices[*corner]);
            }
            *corner = at->second;
        }
    }
    return solid;
}
