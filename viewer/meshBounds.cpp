/*
 * Finds the axis-aligned box of the mesh's points, then returns the sphere through the box's
 * corners, moved by the mesh's position. The visible flags play no part in choosing the mesh.
 */
#include "viewer/meshBounds.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

std::optional<BoundingSphere> boundsOf(const std::vector<GridPoint> &points, Vec3f offset)
{
    if (points.empty())
        return std::nullopt;
    constexpr float inf = std::numeric_limits<float>::infinity();
    // An inside-out box, so the first point sets both corners.
    Vec3f low{inf, inf, inf}, high{-inf, -inf, -inf};
    for (const GridPoint &p : points) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const Vec3d a{low.x, low.y, low.z}, b{high.x, high.y, high.z};
    const Vec3d at{offset.x, offset.y, offset.z};
    // Half the diagonal: a 2 by 2 by 1 box gives radius 1.5.
    return BoundingSphere{at + 0.5 * (a + b), 0.5 * length(b - a)};
}

} // namespace

std::optional<BoundingSphere> shownMeshBounds(const Scene &scene)
{
    // Indexed data wins over the strip, even when it has no points and gives no sphere.
    if (scene.indexedMesh.data)
        return boundsOf(scene.indexedMesh.data->points, scene.indexedMesh.position);
    if (scene.mesh.data && !scene.mesh.data->empty())
        return boundsOf(scene.mesh.data->points, scene.mesh.position);
    return std::nullopt;
}
