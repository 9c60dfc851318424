#include "indexedSurface.h"

#include "heightFieldOps.h"

#include <cmath>
#include <stdexcept>

namespace {

std::int16_t unitToShort(double v) { return std::int16_t(std::lround(v * 32767)); }

// Sum of the unnormalised normals of the triangles at each vertex, so each
// counts by its area; in the viewer's axes, where the height is y and the
// row z, so a triangle counter-clockwise from +height faces +y.
GridNormalTable areaWeightedNormals(const std::vector<GridPoint> &points,
                                    const std::vector<MeshTriangle> &triangles)
{
    std::vector<Vec3d> sums(points.size());
    for (const MeshTriangle &t : triangles) {
        const Vec3d a{points[t.a].x, points[t.a].y, points[t.a].z};
        const Vec3d b{points[t.b].x, points[t.b].y, points[t.b].z};
        const Vec3d c{points[t.c].x, points[t.c].y, points[t.c].z};
        // (column, row, height) is (x, z, y): a mirror, so the cross product turns over.
        const Vec3d n = cross(c - a, b - a);
        sums[t.a] = sums[t.a] + n;
        sums[t.b] = sums[t.b] + n;
        sums[t.c] = sums[t.c] + n;
    }
    GridNormalTable normals(points.size());
    for (std::size_t i = 0; i < sums.size(); ++i) {
        const double l = length(sums[i]);
        const Vec3d n = l > 0 ? (1 / l) * sums[i] : Vec3d{0, 1, 0};
        normals[i] = {unitToShort(n.x), unitToShort(n.y), unitToShort(n.z), 0};
    }
    return normals;
}

} // namespace

IndexedSurface buildIndexedSurface(const HeightField &map, TriangleMesh mesh, int heightPosition)
{
    IndexedSurface surface;
    surface.width = map.width;
    surface.height = map.height;
    const GridFrame frame(map.width, map.height, heightPosition);
    const std::vector<std::uint8_t> greys =
        map.isByte() ? std::vector<std::uint8_t>() : byteView(map);
    surface.points.reserve(mesh.vertices.size());
    for (const MeshVertex &v : mesh.vertices) {
        const int col = int(v.x);
        const int row = int(v.y);
        if (!(v.x >= 0 && v.y >= 0 && col < map.width && row < map.height && float(col) == v.x &&
              float(row) == v.y))
            throw std::invalid_argument("a mesh vertex is not a sample of the map");
        const std::size_t i = map.index(col, row);
        const std::uint8_t g = map.isByte() ? map.heights[i] : greys[i];
        surface.points.push_back(
            {frame.x(col), frame.y(map.heightAt(col, row)), frame.z(row), {g, g, g, 255}});
    }
    const std::size_t n = surface.points.size();
    for (const MeshTriangle &t : mesh.triangles)
        if (t.a >= n || t.b >= n || t.c >= n)
            throw std::invalid_argument("a mesh triangle names a vertex the mesh does not have");
    surface.normals = areaWeightedNormals(surface.points, mesh.triangles);
    surface.mesh = std::move(mesh);
    return surface;
}
