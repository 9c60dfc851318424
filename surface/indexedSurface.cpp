/*
 * Turns a mesh in (column, row, height) units into drawable buffers. Each vertex is first proved
 * to be a sample of the map, then placed through GridFrame and coloured with that sample's grey,
 * and the normals are summed from the placed points. Points and normals are filled by parallel
 * blocks, each writing its own slice of a presized table, so the offMap flag is all the tasks
 * write in common. The mesh is moved into the result last because its vertices and triangles are
 * read until then.
 */
#include "surface/indexedSurface.h"

#include "heightfield/heightFieldOps.h"
#include "parallel/threadPool.h"
#include "trimesh/vertexNormals.h"

#include <atomic>
#include <cmath>
#include <stdexcept>

namespace {

constexpr std::size_t kBlock = std::size_t(1) << 16; // vertices or triangles per task

std::size_t blocksOf(std::size_t count) { return (count + kBlock - 1) / kBlock; }

// For v in -1..1 the result stays within -32767..32767, so opposite normals remain exact
// opposites.
std::int16_t unitToShort(float v) { return std::int16_t(std::lround(v * 32767)); }

// The mesh's area-weighted normals (vertexNormals.h) in the viewer's axes,
// where the height is y and the row z: the points go back to (column, row,
// height) for the sum and the normals come out swapped the same way.
GridNormalTable viewerNormals(const std::vector<GridPoint> &points,
                              const std::vector<MeshTriangle> &triangles)
{
    // Swapping two axes mirrors space, so cross products taken directly in the viewer's axes would
    // have the opposite sign.
    std::vector<MeshVertex> positions(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        positions[i] = {points[i].x, points[i].z, points[i].y};
    const std::vector<UnitNormal> units = areaWeightedNormals(positions, triangles);
    GridNormalTable normals(points.size());
    parallel::runTasks(blocksOf(units.size()), 0, [&](std::size_t block, int) {
        const std::size_t end = std::min(units.size(), (block + 1) * kBlock);
        for (std::size_t i = block * kBlock; i < end; ++i)
            normals[i] = {unitToShort(units[i].x), unitToShort(units[i].z), unitToShort(units[i].y),
                          0};
    });
    return normals;
}

} // namespace

IndexedSurface buildIndexedSurface(const HeightField &map, TriangleMesh mesh, int heightPosition)
{
    IndexedSurface surface;
    surface.width = map.width;
    surface.height = map.height;
    const GridFrame frame(map, heightPosition);
    // A byte map lends its own samples as greys; otherwise greys owns them and must outlive the
    // pointer below.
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
                // The return ends this block alone; the exception is thrown once, after the tasks.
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
    surface.normals = viewerNormals(surface.points, mesh.triangles);
    surface.mesh = std::move(mesh);
    return surface;
}
