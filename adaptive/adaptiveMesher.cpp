// The pipeline: integer heights and bound, base tiles meshed in parallel,
// the layout merged where the ground is smooth, merged tiles re-meshed,
// and everything joined in tile order.
#include "adaptive/adaptiveMesher.h"

#include "adaptive/holeTileMesher.h"
#include "adaptive/meshAssembly.h"
#include "adaptive/optionCheck.h"
#include "adaptive/sampleGrid.h"
#include "adaptive/sideMarks.h"
#include "adaptive/tileLayout.h"
#include "adaptive/tileTriangulator.h"
#include "adaptive/validRectangles.h"
#include "parallel/threadPool.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>

using namespace adaptive;

namespace {

// What one thread reuses from tile to tile, each on cache lines of its own:
// side by side, one thread's queue top and vector ends, written on every
// insertion, shared a line with the next one's triangulator state, read on
// every scan, and the threads slowed each other down.
struct alignas(128) Worker {
    TileTriangulator triangulator;
    TileSides sides;
    std::vector<std::pair<int, int>> work;
    HoleTileMesher holes;
    std::vector<TileRect> otherCover;
    std::vector<char> taken;
};

// A map with holes: each base tile's valid-cell rectangles (none for a
// tile without an invalid cell) and the marks their corners leave on the
// sides. Empty when no cell of the map misses a corner.
struct Holes {
    std::vector<std::vector<TileRect>> rectangles;
    std::vector<char> holed; // per base tile
    std::unique_ptr<SideMarks> marks;

    bool any() const { return marks != nullptr; }
    bool in(std::size_t tile) const { return any() && holed[tile]; }
};

Holes holesOf(const HeightField &field, const TileGrid &grid, std::vector<Worker> &workers)
{
    Holes holes;
    if (!field.hasHoles())
        return holes;
    holes.rectangles.resize(grid.count());
    holes.holed.assign(grid.count(), 0);
    parallel::runTasks(
        grid.count(), int(workers.size()),
        [&](std::size_t i, int worker) {
            const LayoutTile one{int(i % std::size_t(grid.tilesX())),
                                 int(i / std::size_t(grid.tilesX())), 0, 0};
            const TileRect rect = rectOf(grid, {one.bx0, one.by0, one.bx0 + 1, one.by0 + 1});
            if (!tileHasHole(field, rect))
                return;
            holes.holed[i] = 1;
            Worker &w = workers[std::size_t(worker)];
            validRectangles(field, rect, holes.rectangles[i], w.otherCover, w.taken);
        },
        nullptr);
    if (std::find(holes.holed.begin(), holes.holed.end(), 1) == holes.holed.end())
        return holes;
    holes.marks = std::make_unique<SideMarks>(field.width, field.height);
    for (const std::vector<TileRect> &tile : holes.rectangles)
        for (const TileRect &r : tile)
            holes.marks->markCorners(r);
    return holes;
}

} // namespace

TriangleMesh meshAdaptive(const HeightField &field, const AdaptiveOptions &options)
{
    checkOptions(field, options);
    if (field.width < 2 || field.height < 2)
        return {};
    const SampleGrid samples(field, parallel::threadsFor(options.threads));
    ErrorBound bound;
    if (!samples.boundFor(options.maxError, bound)) {
        TriangleMesh grid = validGridMesh(field);
        if (options.progress)
            options.progress(1.0);
        return grid;
    }

    const TileGrid grid(field.width, field.height);
    // No more threads, and no more triangulators, than there are base tiles.
    const int threads = int(
        std::min<std::size_t>(std::size_t(parallel::threadsFor(options.threads)), grid.count()));
    std::vector<Worker> workers(static_cast<std::size_t>(threads));
    const Holes holes = holesOf(field, grid, workers);

    // Progress: base tiles count once, merged tiles once more by the base
    // tiles they cover.
    const double total = 2.0 * double(grid.count());
    auto report = [&](double done) {
        if (options.progress)
            options.progress(std::min(done / total, 1.0));
    };

    std::vector<TileMesh> base(grid.count());
    parallel::runTasks(
        grid.count(), threads,
        [&](std::size_t i, int worker) {
            const LayoutTile tile{int(i % std::size_t(grid.tilesX())),
                                  int(i / std::size_t(grid.tilesX())), 0, 0};
            const LayoutTile one{tile.bx0, tile.by0, tile.bx0 + 1, tile.by0 + 1};
            Worker &w = workers[std::size_t(worker)];
            if (holes.in(i)) {
                w.holes.mesh(samples, bound, *holes.marks, rectOf(grid, one), holes.rectangles[i],
                             w.triangulator, w.sides, w.work, base[i]);
                return;
            }
            if (holes.any())
                markedSides(samples, bound, *holes.marks, rectOf(grid, one), w.sides, w.work);
            else
                sidesOf(samples, bound, grid, nullptr, one, w.sides, w.work);
            w.triangulator.mesh(samples, bound, rectOf(grid, one), w.sides, base[i]);
        },
        [&](std::size_t done) { report(double(done)); });

    // A merged tile's vertices are about its base tiles' own ones, sides
    // included (inner sides become inside ground), corners aside.
    std::vector<std::uint32_t> inside(grid.count());
    // A tile with holes never merges: the merged tile's mesh is whole.
    for (std::size_t i = 0; i < grid.count(); ++i)
        inside[i] = holes.in(i) ? std::numeric_limits<std::uint32_t>::max()
                                : std::uint32_t(base[i].vertexCount() - 4);
    const std::vector<LayoutTile> layout = mergeTiles(grid, inside);
    const Junctions junctions(grid, layout);
    // Merged tiles' sides break where another tile has a corner, as the
    // junctions do, and at the holed tiles' rectangle corners.
    if (holes.any())
        for (const LayoutTile &tile : layout)
            holes.marks->markCorners(rectOf(grid, tile));

    std::vector<std::size_t> mergedAt;
    for (std::size_t i = 0; i < layout.size(); ++i)
        if (!layout[i].isBase())
            mergedAt.push_back(i);
    std::vector<TileMesh> merged(mergedAt.size());
    parallel::runTasks(
        mergedAt.size(), threads,
        [&](std::size_t m, int worker) {
            const LayoutTile &tile = layout[mergedAt[m]];
            Worker &w = workers[std::size_t(worker)];
            if (holes.any())
                markedSides(samples, bound, *holes.marks, rectOf(grid, tile), w.sides, w.work);
            else
                sidesOf(samples, bound, grid, &junctions, tile, w.sides, w.work);
            w.triangulator.mesh(samples, bound, rectOf(grid, tile), w.sides, merged[m]);
            for (int by = tile.by0; by < tile.by1; ++by)
                for (int bx = tile.bx0; bx < tile.bx1; ++bx)
                    base[std::size_t(by) * std::size_t(grid.tilesX()) + std::size_t(bx)] = {};
        },
        [&](std::size_t done) {
            report(double(grid.count()) + double(grid.count()) * double(done) /
                                              double(std::max<std::size_t>(mergedAt.size(), 1)));
        });

    std::vector<TileMesh *> ordered;
    std::vector<TileRect> rects;
    ordered.reserve(layout.size());
    rects.reserve(layout.size());
    std::size_t m = 0;
    for (const LayoutTile &tile : layout) {
        ordered.push_back(
            tile.isBase()
                ? &base[std::size_t(tile.by0) * std::size_t(grid.tilesX()) + std::size_t(tile.bx0)]
                : &merged[m++]);
        rects.push_back(rectOf(grid, tile));
    }
    TriangleMesh mesh = assembleTiles(field, grid, rects, ordered, threads, holes.any());
    report(total);
    return mesh;
}
