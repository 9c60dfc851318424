// Maps with samples without a height on a 2048 x 2048 float terrain
// (VARDELO_BENCH_SIZE overrides) with 30 % no-data in irregular blobs, each
// figure a ratio against a baseline timed in the same iterations, files in
// VARDELO_BENCH_DIR (default: the system's temp folder):
//   GridObj    the holed grid's OBJ; vs_full = its time / the full map's
//              streamed OBJ;
//   SolidStl   the holed solid, binary STL; vs_full = its time / the full
//              map's streamed solid;
//   Fill       --fill-nodata's interpolation; vs_obj = its time / the full
//              map's OBJ;
//   NoHoles    the check a map without holes now passes before it is
//              written; vs_obj = its time / the full map's OBJ (the share
//              the no-hole path pays).
#include "bench/support/benchScratch.h"
#include "holes/noDataFill.h"
#include "holes/noDataSamples.h"
#include "meshfile/meshFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

int mapSize()
{
    const char *size = std::getenv("VARDELO_BENCH_SIZE");
    return size ? std::atoi(size) : 2048;
}

HeightField terrain(int size)
{
    HeightField map;
    map.width = map.height = size;
    map.depth = SampleDepth::F32;
    map.real.resize(map.sampleCount());
    std::uint32_t noise = 4242;
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            noise = noise * 1664525u + 1013904223u;
            map.real[map.index(c, r)] =
                float(std::sin(c * 0.01) * 300 + std::cos(r * 0.013) * 200 + (noise >> 24));
        }
    return map;
}

// Blobs of radius 8 to 40 px at fixed pseudo-random places until 30 % of the
// samples are gone.
HeightField holed(HeightField map)
{
    map.validity.assign(map.sampleCount(), 1);
    std::size_t gone = 0;
    std::uint32_t seed = 99;
    const auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    while (gone < map.sampleCount() * 3 / 10) {
        const int cx = int(next() % unsigned(map.width)), cy = int(next() % unsigned(map.height));
        const int radius = 8 + int(next() % 33);
        for (int r = std::max(0, cy - radius); r < std::min(map.height, cy + radius + 1); ++r)
            for (int c = std::max(0, cx - radius); c < std::min(map.width, cx + radius + 1); ++c)
                if ((c - cx) * (c - cx) + (r - cy) * (r - cy) <= radius * radius &&
                    map.validity[map.index(c, r)]) {
                    map.validity[map.index(c, r)] = 0;
                    ++gone;
                }
    }
    return map;
}

const HeightField &full()
{
    static const HeightField map = terrain(mapSize());
    return map;
}
const HeightField &withHoles()
{
    static const HeightField map = holed(full());
    return map;
}

template <class Body>
double seconds(Body &&body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double exportSeconds(const HeightField &map, ExportFormat format, bool solid)
{
    const std::string path =
        (benchScratch() / ("holes_bench" + std::string(suffixOf(format)))).string();
    MeshFileRequest request{format, {}, {}, "bench"};
    request.solid.solid = solid;
    if (solid)
        request.solid.size = 120;
    GridTables tables;
    const double s = seconds([&] { writeExportFile(request, map, nullptr, path, {}, tables); });
    ::unlink(path.c_str());
    return s;
}

// The fastest of each over the iterations.
void against(benchmark::State &state, ExportFormat format, bool solid)
{
    double bestFull = 1e300, bestHoled = 1e300;
    for (auto _ : state) {
        bestFull = std::min(bestFull, exportSeconds(full(), format, solid));
        const double s = exportSeconds(withHoles(), format, solid);
        bestHoled = std::min(bestHoled, s);
        state.SetIterationTime(s);
    }
    state.counters["full_s"] = bestFull;
    state.counters["holed_s"] = bestHoled;
    state.counters["vs_full"] = bestHoled / bestFull;
}

void GridObj(benchmark::State &state) { against(state, ExportFormat::Obj, false); }
void SolidStl(benchmark::State &state) { against(state, ExportFormat::StlBinary, true); }

template <class Work>
void againstObj(benchmark::State &state, Work &&work)
{
    double bestObj = 1e300, best = 1e300;
    for (auto _ : state) {
        bestObj = std::min(bestObj, exportSeconds(full(), ExportFormat::Obj, false));
        const double s = work(state);
        best = std::min(best, s);
        state.SetIterationTime(s);
    }
    state.counters["obj_s"] = bestObj;
    state.counters["work_s"] = best;
    state.counters["vs_obj"] = best / bestObj;
}

void Fill(benchmark::State &state)
{
    againstObj(state, [](benchmark::State &) {
        HeightField map = withHoles();
        return seconds([&] { fillNoData(map); });
    });
}

void NoHoles(benchmark::State &state)
{
    againstObj(state, [](benchmark::State &) {
        HeightField map = full();
        return seconds([&] { settleNoData(map); });
    });
}

} // namespace

BENCHMARK(GridObj)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SolidStl)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Fill)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(NoHoles)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
