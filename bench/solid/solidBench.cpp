// Solids on a 4096 x 4096 map (VARDELO_BENCH_SIZE overrides), each figure a
// ratio against a baseline timed in the same iterations, files written to a
// scratch folder in VARDELO_BENCH_DIR (default: the system's temp folder):
//   StlBinary  the grid solid, 120 mm, streamed; vs_open = its time / the
//              open grid's binary STL export of the same map (goal <= 1.1);
//   ThreeMf    the grid solid as 3MF; vs_stl_binary = its time / the same
//              solid's binary STL (goal <= 3); peak_MiB = peak resident
//              memory of a child process making only the 3MF (goal 4096).
//   TrueScale  a float DEM with a georeference (30 m by 45 m pixels), its
//              solid at a print scale as binary STL; vs_sized = its time /
//              the same map's solid sized by --size alone (goal <= 1.05:
//              the ground scale costs nothing per sample).
#include "bench/support/benchScratch.h"
#include "bench/support/childPeakMemory.h"
#include "solid/modelExport.h"
#include "stl/gridTables.h"
#include "stl/stlBinaryWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

int mapSize()
{
    const char *size = std::getenv("VARDELO_BENCH_SIZE");
    return size ? std::atoi(size) : 4096;
}

// Terraces with noise: every facet normal differs from its neighbours'.
HeightField terrain(int size)
{
    HeightField map{size, size, std::vector<std::uint8_t>(std::size_t(size) * std::size_t(size))};
    std::uint32_t noise = 777;
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const int h = ((c / 64 + r / 96) * 23) % 200 + int(noise >> 27);
            map.heights[std::size_t(r) * std::size_t(size) + std::size_t(c)] = std::uint8_t(h);
        }
    return map;
}

const HeightField &field()
{
    static const HeightField map = terrain(mapSize());
    return map;
}

std::string scratchFile(const char *name) { return (benchScratch() / name).string(); }

ModelRequest solidRequest()
{
    ModelRequest request;
    request.size = {120, 15, 2, true}; // north-up, as the exporters make it
    request.solid = true;
    return request;
}

// Seconds of body(), the file it wrote removed afterwards.
template <class Body>
double timed(const std::string &path, Body &&body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::unlink(path.c_str());
    return s;
}

double openStl(const std::string &path)
{
    return timed(path, [&] {
        GridTables tables;
        writeStlBinaryFile(tables, field(), path);
    });
}

double solidFile(ModelFormat format, const std::string &path)
{
    return timed(path, [&] { writeModelFile(format, field(), solidRequest(), path); });
}

// The fastest of each over the iterations, so one stall of the disk does
// not decide the ratio.
void StlBinary(benchmark::State &state)
{
    const std::string open = scratchFile("open_bin.stl"), solid = scratchFile("solid_bin.stl");
    double bestOpen = 1e300, bestSolid = 1e300;
    for (auto _ : state) {
        bestOpen = std::min(bestOpen, openStl(open));
        const double s = solidFile(ModelFormat::StlBinary, solid);
        bestSolid = std::min(bestSolid, s);
        state.SetIterationTime(s);
    }
    state.counters["open_s"] = bestOpen;
    state.counters["solid_s"] = bestSolid;
    state.counters["vs_open"] = bestSolid / bestOpen;
}

// Peak resident memory of a child that makes its own map and the 3MF.
double childPeakMiB(const std::string &path)
{
    const long kib = childPeakKib([&] {
        writeModelFile(ModelFormat::ThreeMf, terrain(mapSize()), solidRequest(), path);
        ::unlink(path.c_str());
    });
    return kib / 1024.0;
}

void ThreeMf(benchmark::State &state)
{
    const std::string stl = scratchFile("solid_bin.stl"), package = scratchFile("solid.3mf");
    double bestStl = 1e300, best3mf = 1e300;
    for (auto _ : state) {
        bestStl = std::min(bestStl, solidFile(ModelFormat::StlBinary, stl));
        const double s = solidFile(ModelFormat::ThreeMf, package);
        best3mf = std::min(best3mf, s);
        state.SetIterationTime(s);
    }
    state.counters["stl_binary_s"] = bestStl;
    state.counters["threemf_s"] = best3mf;
    state.counters["vs_stl_binary"] = best3mf / bestStl;
    state.counters["peak_MiB"] = childPeakMiB(package);
}

// The terraces as metres, on a UTM grid of oblong pixels.
const HeightField &demField()
{
    static const HeightField dem = [] {
        const HeightField &bytes = field();
        HeightField map;
        map.width = bytes.width, map.height = bytes.height;
        map.depth = SampleDepth::F32;
        map.real.assign(bytes.heights.begin(), bytes.heights.end());
        for (float &h : map.real)
            h = 300 + h * 7.5f;
        GeoReference geo;
        geo.crsWkt = "PROJCS[\"WGS 84 / UTM zone 33N\"]";
        geo.pixelWidth = geo.groundPixelWidth = 30;
        geo.pixelHeight = geo.groundPixelHeight = 45;
        map.geo = geo;
        return map;
    }();
    return dem;
}

void TrueScale(benchmark::State &state)
{
    const std::string sized = scratchFile("sized_bin.stl"), ground = scratchFile("ground_bin.stl");
    ModelRequest bySize = solidRequest();
    bySize.size.height = 0;
    ModelRequest atScale = bySize;
    atScale.size.width = 0;
    atScale.size.trueScale = true;
    atScale.size.printScale = 500000;
    double bestSized = 1e300, bestGround = 1e300;
    for (auto _ : state) {
        bestSized = std::min(bestSized, timed(sized, [&] {
                                 writeModelFile(ModelFormat::StlBinary, demField(), bySize, sized);
                             }));
        const double s = timed(
            ground, [&] { writeModelFile(ModelFormat::StlBinary, demField(), atScale, ground); });
        bestGround = std::min(bestGround, s);
        state.SetIterationTime(s);
    }
    state.counters["sized_s"] = bestSized;
    state.counters["true_scale_s"] = bestGround;
    state.counters["vs_sized"] = bestGround / bestSized;
}

} // namespace

BENCHMARK(StlBinary)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ThreeMf)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TrueScale)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
