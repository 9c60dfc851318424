// Conversion of a depth map into the grid point table, its lighting normals
// and the strip, against a baseline that only writes the same amount of
// output memory; and the normals alone, their share of it.
#include "bench/mesh/allocationCounter.h"
#include "surface/depthMesh.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

HeightField terrain(int size)
{
    HeightField map{size, size, std::vector<std::uint8_t>(std::size_t(size) * size)};
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            map.heights[std::size_t(r) * size + c] =
                std::uint8_t(127.5 + 127.5 * std::sin(c * 0.01) * std::cos(r * 0.013));
    return map;
}

// The floor: allocating and writing a table of 16 bytes and a strip of
// 4-byte entries per vertex, with no arithmetic (and the 8-byte normals,
// when they are counted).
template <bool withNormals>
void writeOutputOnly(int size)
{
    const std::size_t pixels = std::size_t(size) * size;
    std::vector<GridPoint> points(pixels);
    std::vector<GridNormal> normals(withNormals ? pixels : 0);
    std::vector<std::uint32_t> strip(std::size_t(size - 1) * (2 * size - 1) + 1);
    std::fill(points.begin(), points.end(), GridPoint{1, 2, 3, {4, 4, 4, 255}});
    std::fill(normals.begin(), normals.end(), GridNormal{5, 6, 7, 0});
    std::fill(strip.begin(), strip.end(), 7u);
    benchmark::DoNotOptimize(points.data());
    benchmark::DoNotOptimize(normals.data());
    benchmark::DoNotOptimize(strip.data());
}

double secondsOf(void (*f)(int), int size)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f(size);
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void BM_BaselineWriteOutput(benchmark::State &state)
{
    const int size = int(state.range(0));
    for (auto _ : state)
        writeOutputOnly<true>(size);
}

void BM_ConvertDepthMap(benchmark::State &state)
{
    const int size = int(state.range(0));
    const HeightField map = terrain(size);
    const double baseline = secondsOf(writeOutputOnly<true>, size);
    const double withoutNormals = secondsOf(writeOutputOnly<false>, size);
    double best = 1e9;
    std::size_t peakBytes = 0;
    int repaints = 0;
    for (auto _ : state) {
        const std::size_t before = allocation::resetPeak();
        const auto start = std::chrono::steady_clock::now();
        // as the progress window does: act only when the percentage changes
        int shown = -1;
        repaints = 0;
        DepthMesh mesh = convertDepthMap(map, 128, [&](int percent) {
            if (percent != shown) {
                shown = percent;
                ++repaints;
            }
        });
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        peakBytes = allocation::peak() - before;
        benchmark::DoNotOptimize(mesh.strip.data());
    }
    const double pixels = double(size) * size;
    state.counters["best_s"] = best;
    state.counters["ratio_to_baseline"] = best / baseline;
    state.counters["ratio_to_baseline_without_normals"] = best / withoutNormals;
    state.counters["peak_bytes_per_pixel"] = double(peakBytes) / pixels;
    state.counters["progress_repaints"] = repaints;
}

// The normals' pass alone, as a share of the whole conversion of the same map.
void BM_GridNormals(benchmark::State &state)
{
    const int size = int(state.range(0));
    const HeightField map = terrain(size);
    double whole = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        DepthMesh mesh = convertDepthMap(map, 128);
        whole = std::min(
            whole, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(mesh.strip.data());
    }
    double best = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        GridNormalTable normals = buildGridNormals(map, 0.5);
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(normals.data());
    }
    state.counters["best_s"] = best;
    state.counters["share_of_conversion"] = best / whole;
}

} // namespace

BENCHMARK(BM_BaselineWriteOutput)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertDepthMap)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridNormals)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
