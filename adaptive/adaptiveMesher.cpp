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
#include "parallel/orderedPipeline.h"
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

namespace {

// Everything up to the final layout: base tiles meshed, the layout merged,
// the base tiles that merged released. The merged tiles are meshed by
// meshLayoutTile, as their turn comes.
struct TilePlan {
    const HeightField &field;
    const AdaptiveOptions &options;
    SampleGrid samples;
    ErrorBound bound;
    bool bounded = false; // false: no bound in steps can be promised
    TileGrid grid;
    int threads = 1;
    std::vector<Worker> workers;
    Holes holes;
    std::vector<TileMesh> base;
    std::vector<LayoutTile> layout;
    std::unique_ptr<Junctions> junctions;

    TilePlan(const HeightField &f, const AdaptiveOptions &o, int extraWorkers)
        : field(f), options(o), samples(f, parallel::threadsFor(o.threads)), grid(f.width, f.height)
    {
        bounded = samples.boundFor(options.maxError, bound);
        if (!bounded)
            return;
        // No more threads, and no more triangulators, than there are base tiles.
        threads = int(std::min<std::size_t>(std::size_t(parallel::threadsFor(options.threads)),
                                            grid.count()));
        workers.resize(std::size_t(threads + extraWorkers));
        holes = holesOf(field, grid, workers);
        meshBase();
        // A merged tile's vertices are about its base tiles' own ones, sides
        // included (inner sides become inside ground), corners aside.
        std::vector<std::uint32_t> inside(grid.count());
        // A tile with holes never merges: the merged tile's mesh is whole.
        for (std::size_t i = 0; i < grid.count(); ++i)
            inside[i] = holes.in(i) ? std::numeric_limits<std::uint32_t>::max()
                                    : std::uint32_t(base[i].vertexCount() - 4);
        layout = mergeTiles(grid, inside);
        junctions = std::make_unique<Junctions>(grid, layout);
        // Merged tiles' sides break where another tile has a corner, as the
        // junctions do, and at the holed tiles' rectangle corners.
        if (holes.any())
            for (const LayoutTile &tile : layout)
                holes.marks->markCorners(rectOf(grid, tile));
        for (const LayoutTile &tile : layout)
            if (!tile.isBase())
                for (int by = tile.by0; by < tile.by1; ++by)
                    for (int bx = tile.bx0; bx < tile.bx1; ++bx)
                        base[baseIndex(bx, by)] = {};
    }

    std::size_t baseIndex(int bx, int by) const
    {
        return std::size_t(by) * std::size_t(grid.tilesX()) + std::size_t(bx);
    }

    // Progress: base tiles count once, merged tiles once more by the base
    // tiles they cover.
    void report(double done) const
    {
        if (options.progress)
            options.progress(std::min(done / (2.0 * double(grid.count())), 1.0));
    }

    void meshBase()
    {
        base.resize(grid.count());
        parallel::runTasks(
            grid.count(), threads,
            [&](std::size_t i, int worker) {
                const LayoutTile tile{int(i % std::size_t(grid.tilesX())),
                                      int(i / std::size_t(grid.tilesX())), 0, 0};
                const LayoutTile one{tile.bx0, tile.by0, tile.bx0 + 1, tile.by0 + 1};
                Worker &w = workers[std::size_t(worker)];
                if (holes.in(i)) {
                    w.holes.mesh(samples, bound, *holes.marks, rectOf(grid, one),
                                 holes.rectangles[i], w.triangulator, w.sides, w.work, base[i]);
                    return;
                }
                if (holes.any())
                    markedSides(samples, bound, *holes.marks, rectOf(grid, one), w.sides, w.work);
                else
                    sidesOf(samples, bound, grid, nullptr, one, w.sides, w.work);
                w.triangulator.mesh(samples, bound, rectOf(grid, one), w.sides, base[i]);
            },
            [&](std::size_t done) { report(double(done)); });
    }

    // Meshes the merged layout tile into out on worker's scratch space.
    void meshMerged(const LayoutTile &tile, int worker, TileMesh &out)
    {
        Worker &w = workers[std::size_t(worker)];
        if (holes.any())
            markedSides(samples, bound, *holes.marks, rectOf(grid, tile), w.sides, w.work);
        else
            sidesOf(samples, bound, grid, junctions.get(), tile, w.sides, w.work);
        w.triangulator.mesh(samples, bound, rectOf(grid, tile), w.sides, out);
    }

    // Base and merged tiles a layout tile covers, for progress.
    std::size_t covered(const LayoutTile &tile) const
    {
        return tile.isBase() ? 1
                             : std::size_t(tile.bx1 - tile.bx0) * std::size_t(tile.by1 - tile.by0);
    }
};

} // namespace

TriangleMesh meshAdaptive(const HeightField &field, const AdaptiveOptions &options)
{
    checkOptions(field, options);
    if (field.width < 2 || field.height < 2)
        return {};
    TilePlan plan(field, options, 0);
    if (!plan.bounded) {
        TriangleMesh grid = validGridMesh(field);
        if (options.progress)
            options.progress(1.0);
        return grid;
    }
    const std::vector<LayoutTile> &layout = plan.layout;
    const TileGrid &grid = plan.grid;
    std::vector<std::size_t> mergedAt;
    for (std::size_t i = 0; i < layout.size(); ++i)
        if (!layout[i].isBase())
            mergedAt.push_back(i);
    std::vector<TileMesh> merged(mergedAt.size());
    parallel::runTasks(
        mergedAt.size(), plan.threads,
        [&](std::size_t m, int worker) { plan.meshMerged(layout[mergedAt[m]], worker, merged[m]); },
        [&](std::size_t done) {
            plan.report(double(grid.count()) +
                        double(grid.count()) * double(done) /
                            double(std::max<std::size_t>(mergedAt.size(), 1)));
        });

    std::vector<TileMesh *> ordered;
    std::vector<TileRect> rects;
    ordered.reserve(layout.size());
    rects.reserve(layout.size());
    std::size_t m = 0;
    for (const LayoutTile &tile : layout) {
        ordered.push_back(tile.isBase() ? &plan.base[plan.baseIndex(tile.bx0, tile.by0)]
                                        : &merged[m++]);
        rects.push_back(rectOf(grid, tile));
    }
    TriangleMesh mesh = assembleTiles(field, grid, rects, ordered, plan.threads, plan.holes.any());
    plan.report(2.0 * double(grid.count()));
    return mesh;
}

void meshAdaptiveInOrder(const HeightField &field, const AdaptiveOptions &options,
                         const TileOutput &output)
{
    checkOptions(field, options);
    if (field.width < 2 || field.height < 2)
        return;
    // The caller's thread makes tiles too: one worker more than helpers.
    TilePlan plan(field, options, 1);
    if (!plan.bounded) {
        output.whole(validGridMesh(field));
        if (options.progress)
            options.progress(1.0);
        return;
    }
    const int width = field.width;
    std::vector<TileMesh> merged(output.buffers);
    std::vector<std::vector<MeshVertex>> corners(output.buffers);
    std::size_t done = 0;
    parallel::makeInOrder(
        plan.layout.size(), plan.threads - 1, output.buffers, output.held,
        [&](std::size_t i, std::size_t slot, int worker) {
            const LayoutTile &tile = plan.layout[i];
            TileMesh *mesh = &plan.base[plan.baseIndex(tile.bx0, tile.by0)];
            if (!tile.isBase()) {
                plan.meshMerged(tile, worker, merged[slot]);
                mesh = &merged[slot];
            }
            // Each triangle's corners where the joined mesh puts its vertices.
            std::vector<MeshVertex> &out = corners[slot];
            out.resize(3 * mesh->triangleCount());
            auto at = [&](std::uint32_t v) {
                const std::uint32_t sample = mesh->sample(v);
                const int x = int(sample % std::uint32_t(width)),
                          y = int(sample / std::uint32_t(width));
                return MeshVertex{float(x), float(y), field.heightFloat(x, y)};
            };
            for (std::size_t t = 0; t < mesh->triangleCount(); ++t) {
                const MeshTriangle local = mesh->triangle(t);
                out[3 * t] = at(local.a);
                out[3 * t + 1] = at(local.b);
                out[3 * t + 2] = at(local.c);
            }
            *mesh = {};
            output.make(std::span<const MeshVertex>(out), slot, worker);
        },
        [&](std::size_t i, std::size_t slot) {
            output.use(slot);
            done += plan.covered(plan.layout[i]);
            plan.report(double(plan.grid.count()) + double(done));
        });
    plan.report(2.0 * double(plan.grid.count()));
}
