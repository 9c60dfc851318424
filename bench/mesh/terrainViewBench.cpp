// What a map on the Earth costs the window over a plain one: the summary
// worked out at every open, against copying the map (which the open does
// anyway), and the grid conversion at true proportions against the same
// map in pixel units. Ratios are taken in the same run, best of three.
#include "app/mapSummary.h"
#include "surface/depthMesh.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

namespace {

// A float DEM with one sample in 20 without a height.
HeightField dem(int size, bool placed)
{
    HeightField map{size, size, {}, SampleDepth::F32};
    map.real.resize(map.sampleCount());
    map.validity.assign(map.sampleCount(), 1);
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            map.real[map.index(c, r)] =
                float(1500 + 800 * std::sin(c * 0.01) * std::cos(r * 0.013));
    for (std::size_t i = 0; i < map.sampleCount(); i += 20)
        map.validity[i] = 0;
    if (placed) {
        GeoReference g;
        g.crsName = "WGS 84 / UTM zone 33N";
        g.groundPixelWidth = 30;
        g.groundPixelHeight = 30;
        map.geo = g;
    }
    return map;
}

double bestSeconds(const std::function<void()> &work)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void BM_SummaryAgainstCopy(benchmark::State &state)
{
    const HeightField map = dem(int(state.range(0)), true);
    double summary = 0, copy = 0;
    for (auto _ : state) {
        copy = bestSeconds([&] {
            HeightField twin = map;
            benchmark::DoNotOptimize(twin.real.data());
        });
        summary = bestSeconds([&] {
            MapSummary s = summarise(map, ElevationDecode::None);
            benchmark::DoNotOptimize(s.noDataSamples);
        });
    }
    state.counters["summary_to_copy"] = summary / copy;
}

void BM_TrueProportionsAgainstPixels(benchmark::State &state)
{
    const HeightField plain = dem(int(state.range(0)), false);
    const HeightField placed = dem(int(state.range(0)), true);
    double pixels = 0, ground = 0;
    for (auto _ : state) {
        pixels = bestSeconds(
            [&] { benchmark::DoNotOptimize(convertDepthMap(plain, 128).strip.size()); });
        ground = bestSeconds(
            [&] { benchmark::DoNotOptimize(convertDepthMap(placed, 128).strip.size()); });
    }
    state.counters["true_to_pixels"] = ground / pixels;
}

} // namespace

BENCHMARK(BM_SummaryAgainstCopy)->Arg(4096)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrueProportionsAgainstPixels)->Arg(4096)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
