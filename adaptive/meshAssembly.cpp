/*
 * Joins the meshes of separate tiles into one mesh that stores a shared vertex once, and builds
 * the plain grid meshes that keep every sample or every corner of a valid cell. assembleTiles
 * works in parallel passes: settle who owns each side vertex, count, turn counts into offsets,
 * write owned vertices while recording side ids in LineIds, then rewrite the triangles with final
 * ids. Each pass reads what the one before wrote, so it relies on runTasks having finished.
 * Offsets follow tile order, which keeps the result independent of thread timing.
 */
#include "adaptive/meshAssembly.h"

#include "parallel/threadPool.h"

#include <algorithm>
#include <atomic>

namespace adaptive {

namespace {

// Ids of the samples on base-grid lines, rows first: a sample on a tile's
// side lies on one, so the tiles that share it find the owner's id there.
template <typename Id = std::uint32_t>
class LineIds {
public:
    // There is one more line than tiles each way, because the last tile's far side is a line too.
    // The vectors get their full size here and never grow, which lets Id be an atomic, a type that
    // cannot be copied or moved.
    LineIds(const TileGrid &grid, int width, int height)
        : m_width(width), m_height(height), m_lastRow(grid.tilesY()), m_lastColumn(grid.tilesX()),
          m_rows(std::size_t(grid.tilesY() + 1) * std::size_t(width)),
          m_columns(std::size_t(grid.tilesX() + 1) * std::size_t(height))
    {}

    // A sample where a row line and a column line cross is looked up by row, so every tile reaches
    // the same slot. Call this only for samples on a line: elsewhere lineOf gives -1 both ways and
    // the column index runs out of range.
    Id &at(int x, int y)
    {
        const int by = lineOf(y, m_height, m_lastRow);
        if (by >= 0)
            return m_rows[std::size_t(by) * std::size_t(m_width) + std::size_t(x)];
        const int bx = lineOf(x, m_width, m_lastColumn);
        return m_columns[std::size_t(bx) * std::size_t(m_height) + std::size_t(y)];
    }

private:
    static int lineOf(int at, int samples, int last)
    {
        // The map's last sample closes the last tile even when the cell count is no multiple of
        // kBaseCells. With 64 cells a tile and 101 samples, 0 and 64 give 0 and 1, 70 gives -1,
        // and 100 gives last.
        if (at == samples - 1)
            return last;
        return at % TileGrid::kBaseCells == 0 ? at / TileGrid::kBaseCells : -1;
    }

    int m_width, m_height, m_lastRow, m_lastColumn;
    std::vector<Id> m_rows, m_columns;
};

// A big output's pages are first touched on every thread, one write a
// page (the kernel zeroes the page itself), before the vectors zero them
// again, both at once: one thread faulting in hundreds of megabytes would
// otherwise be the longest step of the join.
void sizeTouched(TriangleMesh &mesh, std::size_t vertices, std::size_t triangles, int threads)
{
    // Reserving fixes the storage, so the resize at the end does not move it and the touched pages
    // are the ones used.
    mesh.vertices.reserve(vertices);
    mesh.triangles.reserve(triangles);
    constexpr std::size_t kPage = 4096, kChunk = std::size_t(1) << 20;
    struct Block {
        unsigned char *bytes;
        std::size_t size;
    };
    const Block blocks[2] = {
        {reinterpret_cast<unsigned char *>(mesh.vertices.data()), vertices * sizeof(MeshVertex)},
        {reinterpret_cast<unsigned char *>(mesh.triangles.data()),
         triangles * sizeof(MeshTriangle)}};
    // Both blocks share one range of tasks, each count rounded up: 2.5 MiB of vertices make 3
    // chunks, so task 3 is chunk 0 of the triangles. An empty block adds no task.
    const std::size_t firstChunks = (blocks[0].size + kChunk - 1) / kChunk,
                      chunks = firstChunks + (blocks[1].size + kChunk - 1) / kChunk;
    parallel::runTasks(
        chunks, threads,
        [&](std::size_t i, int) {
            const Block &block = blocks[i < firstChunks ? 0 : 1];
            const std::size_t from = (i < firstChunks ? i : i - firstChunks) * kChunk,
                              to = std::min(from + kChunk, block.size);
            // The volatile access keeps the compiler from dropping writes whose values are never
            // read.
            for (std::size_t at = from; at < to; at += kPage)
                reinterpret_cast<volatile unsigned char *>(block.bytes)[at] = 0;
        },
        nullptr);
    parallel::runTasks(
        2, threads,
        [&](std::size_t i, int) {
            if (i == 0)
                mesh.vertices.resize(vertices);
            else
                mesh.triangles.resize(triangles);
        },
        nullptr);
}

} // namespace

TriangleMesh assembleTiles(const HeightField &field, const TileGrid &grid,
                           const std::vector<TileRect> &rects, const std::vector<TileMesh *> &tiles,
                           int threads, bool byClaim)
{
    const int width = field.width, height = field.height;
    // With holes a tile may lack a side vertex its neighbour has, so the
    // last tile in order that has it numbers it; else the tile whose
    // half-open rectangle holds it.
    std::unique_ptr<LineIds<std::atomic<std::uint32_t>>> claims;
    if (byClaim) {
        claims = std::make_unique<LineIds<std::atomic<std::uint32_t>>>(grid, width, height);
        parallel::runTasks(
            tiles.size(), threads,
            [&](std::size_t i, int) {
                const TileMesh &tile = *tiles[i];
                for (std::size_t v = 0; v < tile.sideVertices; ++v) {
                    const std::uint32_t sample = tile.sample(v);
                    std::atomic<std::uint32_t> &claim = claims->at(
                        int(sample % std::uint32_t(width)), int(sample / std::uint32_t(width)));
                    // An atomic maximum of i + 1, with 0 for unclaimed. A failed exchange reloads
                    // seen, and the loop ends once the slot holds as much or more. Tiles 3 and 7
                    // leave 8 in either order, so tile 7 owns the sample.
                    std::uint32_t seen = claim.load(std::memory_order_relaxed);
                    while (seen < i + 1 && !claim.compare_exchange_weak(seen, std::uint32_t(i + 1),
                                                                        std::memory_order_relaxed))
                        ;
                }
            },
            nullptr);
    }
    auto ownsAt = [&](std::size_t i, std::size_t v) {
        const std::uint32_t sample = tiles[i]->sample(v);
        const int x = int(sample % std::uint32_t(width)), y = int(sample / std::uint32_t(width));
        // The side test comes first: an inside vertex belongs to its tile alone and may lie on no
        // line, where claims->at must not be called.
        if (claims)
            return v >= tiles[i]->sideVertices ||
                   claims->at(x, y).load(std::memory_order_relaxed) == i + 1;
        const TileRect &r = rects[i];
        // A shared side goes to the tile right of it or below it. Of the x ranges 0..64 and
        // 64..128 in a map 129 wide, the second owns x = 64, and also x = 128, as no tile follows
        // at the map's edge.
        return (x < r.x1 || r.x1 == width - 1) && (y < r.y1 || r.y1 == height - 1);
    };

    const std::size_t n = tiles.size();
    std::vector<std::size_t> vertexAt(n + 1, 0), triangleAt(n + 1, 0);
    parallel::runTasks(
        n, threads,
        [&](std::size_t i, int) {
            std::size_t owned = 0;
            for (std::size_t v = 0; v < tiles[i]->vertexCount(); ++v)
                owned += ownsAt(i, v);
            // Counts are stored one place up so that the running sum turns them into starts: 5, 3
            // and 4 owned vertices become 0, 5, 8, 12, and tile 1 writes ids 5 to 7. The ranges
            // are disjoint, so the later passes need no locks.
            vertexAt[i + 1] = owned;
            triangleAt[i + 1] = tiles[i]->triangleCount();
        },
        nullptr);
    for (std::size_t i = 0; i < n; ++i) {
        vertexAt[i + 1] += vertexAt[i];
        triangleAt[i + 1] += triangleAt[i];
    }

    TriangleMesh mesh;
    sizeTouched(mesh, vertexAt[n], triangleAt[n], threads);
    LineIds<> lines(grid, width, height);
    // Ids of a tile's own samples, in its vertex order, then the shared ones.
    parallel::runTasks(
        n, threads,
        [&](std::size_t i, int) {
            const TileMesh &tile = *tiles[i];
            auto id = std::uint32_t(vertexAt[i]);
            for (std::size_t v = 0; v < tile.vertexCount(); ++v) {
                if (!ownsAt(i, v))
                    continue;
                const std::uint32_t sample = tile.sample(v);
                const int x = int(sample % std::uint32_t(width)),
                          y = int(sample / std::uint32_t(width));
                mesh.vertices[id] = {float(x), float(y), field.heightFloat(x, y)};
                // A side vertex has a single owner, so no two tasks write the same slot.
                if (v < tile.sideVertices)
                    lines.at(x, y) = id;
                ++id;
            }
        },
        nullptr);
    // This cannot be merged into the pass above: a tile may need the id of a vertex owned by a
    // tile later in the order.
    parallel::runTasks(
        n, threads,
        [&](std::size_t i, int) {
            TileMesh &tile = *tiles[i];
            std::vector<std::uint32_t> ids(tile.vertexCount());
            auto id = std::uint32_t(vertexAt[i]);
            for (std::size_t v = 0; v < tile.vertexCount(); ++v) {
                const std::uint32_t sample = tile.sample(v);
                // Owned vertices are met in the same order as when they were written, so counting
                // up from the tile's start repeats their ids.
                if (ownsAt(i, v))
                    ids[v] = id++;
                else
                    ids[v] = lines.at(int(sample % std::uint32_t(width)),
                                      int(sample / std::uint32_t(width)));
            }
            MeshTriangle *out = mesh.triangles.data() + triangleAt[i];
            for (std::size_t t = 0; t < tile.triangleCount(); ++t) {
                const MeshTriangle local = tile.triangle(t);
                out[t] = {ids[local.a], ids[local.b], ids[local.c]};
            }
            // The caller's tile is left empty. Tasks still running do not miss it, since each
            // reads only its own tile and the shared ids.
            tile = {};
        },
        nullptr);
    return mesh;
}

TriangleMesh fullGridMesh(const HeightField &field)
{
    TriangleMesh mesh;
    mesh.vertices.reserve(field.sampleCount());
    for (int r = 0; r < field.height; ++r)
        for (int c = 0; c < field.width; ++c)
            mesh.vertices.push_back({float(c), float(r), field.heightFloat(c, r)});
    const auto w = std::uint32_t(field.width);
    mesh.triangles.reserve(2 * std::size_t(field.width - 1) * std::size_t(field.height - 1));
    for (std::uint32_t r = 0; r + 1 < std::uint32_t(field.height); ++r)
        for (std::uint32_t c = 0; c + 1 < w; ++c) {
            // Ids are row-major: with w = 3 the first cell has tl 0, tr 1, bl 3, br 4 and gives
            // (0, 1, 3) and (1, 4, 3), both with a positive orient.
            const std::uint32_t tl = r * w + c, tr = tl + 1, bl = tl + w, br = bl + 1;
            mesh.triangles.push_back({tl, tr, bl});
            mesh.triangles.push_back({tr, br, bl});
        }
    return mesh;
}

TriangleMesh validGridMesh(const HeightField &field)
{
    if (!field.hasHoles())
        return fullGridMesh(field);
    // Vertices are the corners of valid cells, in row order.
    const int width = field.width, height = field.height;
    // The 0 left for a skipped sample is also a real id, but it is never read: the triangle loop
    // looks up only corners of valid cells, and all of those were numbered.
    std::vector<std::uint32_t> id(field.sampleCount(), 0);
    // True when at least one of the up to four cells around the sample is valid. The range tests
    // come first so that cellValid is not asked about a cell off the map.
    auto corner = [&](int c, int r) {
        return (c > 0 && r > 0 && field.cellValid(c - 1, r - 1)) ||
               (c + 1 < width && r > 0 && field.cellValid(c, r - 1)) ||
               (c > 0 && r + 1 < height && field.cellValid(c - 1, r)) ||
               (c + 1 < width && r + 1 < height && field.cellValid(c, r));
    };
    TriangleMesh mesh;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            if (corner(c, r)) {
                id[field.index(c, r)] = std::uint32_t(mesh.vertices.size());
                mesh.vertices.push_back({float(c), float(r), field.heightFloat(c, r)});
            }
    for (int r = 0; r + 1 < height; ++r)
        for (int c = 0; c + 1 < width; ++c) {
            if (!field.cellValid(c, r))
                continue;
            const std::uint32_t tl = id[field.index(c, r)], tr = id[field.index(c + 1, r)],
                                bl = id[field.index(c, r + 1)], br = id[field.index(c + 1, r + 1)];
            mesh.triangles.push_back({tl, tr, bl});
            mesh.triangles.push_back({tr, br, bl});
        }
    return mesh;
}

} // namespace adaptive
