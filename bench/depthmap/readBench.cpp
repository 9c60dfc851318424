// Reading 16-bit and float depth maps (4096 x 4096 unless VARDELO_BENCH_SIZE
// says otherwise) against the decoding library's own decode of the same file
// in the same run: vs_decoder = readDepthMap time / cv::imread time
// (OpenCV's imread with IMREAD_UNCHANGED: libpng or libtiff decoding into
// one buffer, nothing else). The fastest of a few runs of each is compared.
// PeakMemory reads the 16-bit PNG and writes each format in a child
// process; vs_budget = its peak resident memory / (4 x W x H x 2 + 64 MiB).
#include "bench/support/benchScratch.h"
#include "bench/support/childPeakMemory.h"
#include "heightfield/depthMapReader.h"
#include "obj/objWriter.h"
#include "stl/gridTables.h"
#include "stl/stlAsciiWriter.h"
#include "stl/stlBinaryWriter.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

int mapSize()
{
    const char *size = std::getenv("VARDELO_BENCH_SIZE");
    return size ? std::atoi(size) : 4096;
}

const fs::path &scratch() { return benchScratch(); }

// A smooth relief with a little noise, as a scan or a DEM looks.
cv::Mat relief(int type)
{
    const int n = mapSize();
    cv::Mat m(n, n, type);
    cv::RNG random(7);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const double h = 0.5 + 0.3 * std::sin(c / 150.0) * std::cos(r / 210.0) +
                             0.15 * std::sin((c + r) / 37.0) + random.uniform(-0.002, 0.002);
            if (type == CV_16UC1)
                m.at<std::uint16_t>(r, c) = cv::saturate_cast<std::uint16_t>(h * 65535);
            else
                m.at<float>(r, c) = float(h * 800);
        }
    return m;
}

const std::string &fileOf(int kind)
{
    static std::string paths[2];
    if (paths[kind].empty()) {
        paths[kind] = (scratch() / (kind == 0 ? "relief16.png" : "reliefFloat.tif")).string();
        if (!cv::imwrite(paths[kind], relief(kind == 0 ? CV_16UC1 : CV_32FC1)))
            throw std::runtime_error("cannot write " + paths[kind]);
    }
    return paths[kind];
}

template <class F>
double secondsOf(F &&f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Alternates the decoder and the reader so both see the same machine state.
void Read(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const std::string &path = fileOf(kind);
    double bestDecoder = 1e300, bestReader = 1e300;
    for (auto _ : state) {
        const double decoder = secondsOf([&] {
            cv::Mat m = cv::imread(path, cv::IMREAD_UNCHANGED);
            benchmark::DoNotOptimize(m.data);
        });
        const double reader = secondsOf([&] {
            HeightField map = readDepthMap(path);
            benchmark::DoNotOptimize(map.width);
        });
        bestDecoder = std::min(bestDecoder, decoder);
        bestReader = std::min(bestReader, reader);
        state.SetIterationTime(reader);
    }
    state.counters["decoder_s"] = bestDecoder;
    state.counters["reader_s"] = bestReader;
    state.counters["vs_decoder"] = bestReader / bestDecoder;
    state.SetLabel(kind == 0 ? "16-bit PNG" : "float TIFF");
}

void PeakMemory(benchmark::State &state)
{
    const int format = int(state.range(0));
    const std::string &input = fileOf(0);
    const int size = mapSize();
    for (auto _ : state) {
        const std::string path = (scratch() / "out").string();
        const long kib = childPeakKib([&] {
            struct Removed {
                const std::string &path;
                ~Removed() { ::unlink(path.c_str()); }
            } removed{path};
            HeightField map = readDepthMap(input);
            GridTables tables;
            if (format == 0)
                writeObjFile(map, path);
            else if (format == 1)
                writeStlAsciiFile(tables, std::move(map), path);
            else
                writeStlBinaryFile(tables, std::move(map), path);
        });
        if (kib < 0) {
            state.SkipWithError("the child failed");
            return;
        }
        const double budget = 4.0 * size * size * 2 + 64.0 * 1024 * 1024;
        state.counters["peak_MiB"] = kib / 1024.0;
        state.counters["vs_budget"] = kib * 1024.0 / budget;
    }
    const char *names[] = {"obj", "stl", "stl-binary"};
    state.SetLabel(std::string("16-bit PNG to ") + names[format]);
}

} // namespace

BENCHMARK(Read)->DenseRange(0, 1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PeakMemory)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
