#include "indexedSurface.h"

#include "heightFieldOps.h"
#include "threadPool.h"

#include <atomic>
#include <cmath>
#include <stdexcept>

namespace {

constexpr std::size_t kBlock = std::size_t(1) << 16; // vertices or triangles per task

std::size_t blocksOf(std::size_t count) { return (count + kBlock - 1) / kBlock; }

std::int16_t unitToShort(float v) { return std::int16_t(std::lround(v * 32767)); }

// Sum of the unnormalised normals of the triangles at each vertex, so each
// counts by its area; in the viewer's axes, where the height is y and the
// row z, so a triangle counter-clockwise from +height faces +y. One pass
// in triangle order, so the sums do not depend on the thread count; it
// checks the indices on the way.
GridNormalTable areaWeightedNormals(const std::vector<GridPoint> &points,
                                    const std::vector<MeshTriangle> &triangles)
{
    std::vector<Vec3f> sums(points.size());
    const std::size_t n = points.size();
    for (const MeshTriangle &t : triangles) {
        if (t.a >= n || t.b >= n || t.c >= n)
            throw std::invalid_argument("a mesh triangle names a vertex the mesh does not have");
        const GridPoint &a = points[t.a], &b = points[t.b], &c = points[t.c];
        const float ux = c.x - a.x, uy = c.y - a.y, uz = c.z - a.z;
        const float vx = b.x - a.x, vy = b.y - a.y, vz = b.z - a.z;
        // (column, row, height) is (x, z, y): a mirror, so the cross product turns over.
        const Vec3f n{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
        for (const std::uint32_t v : {t.a, t.b, t.c}) {
            sums[v].x += n.x;
            sums[v].y += n.y;
            sums[v].z += n.z;
        }
    }
    GridNormalTable normals(points.size());
    parallel::runTasks(blocksOf(sums.size()), 0, [&](std::size_t block, int) {
        const std::size_t end = std::min(sums.size(), (block + 1) * kBlock);
        for (std::size_t i = block * kBlock; i < end; ++i) {
            const Vec3f s = sums[i];
            const float l = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
            normals[i] = l > 0 ? GridNormal{unitToShort(s.x / l), unitToShort(s.y / l),
                                            unitToShort(s.z / l), 0}
                               : GridNormal{0, 32767, 0, 0};
        }
    });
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
    const std::uint8_t *grey = map.isByte() ? map.heights.data() : greys.data();
    const std::vector<MeshVertex> &vertices = mesh.vertices;
    surface.points.resize(vertices.size());
    std::atomic<bool> offMap{false};
    parallel::runTasks(blocksOf(vertices.size()), 0, [&](std::size_t block, int) {
        const std::size_t end = std::min(vertices.size(), (block + 1) * kBlock);
        for (std::size_t v = block * kBlock; v < end; ++v) {
            const MeshVertex &p = vertices[v];
            const int col = int(p.x);
            const int row = int(p.y);
            if (!(p.x >= 0 && p.y >= 0 && col < map.width && row < map.height &&
                  float(col) == p.x && float(row) == p.y)) {
                offMap = true;
                return;
            }
            const std::uint8_t g = grey[map.index(col, row)];
            surface.points[v] = {
                frame.x(col), frame.y(map.heightAt(col, row)), frame.z(row), {g, g, g, 255}};
        }
    });
    if (offMap)
        throw std::invalid_argument("a mesh vertex is not a sample of the map");
    surface.normals = areaWeightedNormals(surface.points, mesh.triangles);
    surface.mesh = std::move(mesh);
    return surface;
}
