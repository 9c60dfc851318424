// Cost of the plug-in's frame: each export, called through dlopen as a host
// calls it, against the same OpenCV operations called directly on the same
// 1024 x 1024 image. The two run alternately in one loop; the counter
// "export/direct" is the ratio of their total times (goal: at most 1.10).
// Contours/Noise sets the contour export on 1024 x 1024 grey noise against
// the same OpenCV calls drawing each contour from the whole list, which is
// quadratic in the number of contours: its ratio is the speed-up.
#include "bench/glimra/directFilters.h"
#include "plugin/glimra.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Both pictures, the TFImage headers and the cv::Mat wrapper share this size; the log-polar cases
// also hard-code its half, 512, as their centre.
constexpr int side = 1024;

// Opens the library once, on the first call, and keeps it open. The symbol is looked up on every
// call, so that lookup counts in the export's time; the opening does not, because the check in
// runCase makes the first call before timing starts.
void *glimraSymbol(const char *name)
{
    static void *const handle = dlopen(GLIMRA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    void *address = handle ? dlsym(handle, name) : nullptr;
    if (address == nullptr)
        throw std::runtime_error(std::string("cannot resolve ") + name +
                                 " in " GLIMRA_LIBRARY_PATH);
    return address;
}

template <typename Function>
Function exported(const char *name)
{
    // dlsym gives an untyped address, so the signature rests on the decltype the caller passes.
    // That operand is not evaluated, so naming the function there does not link the benchmark to
    // the plug-in.
    return reinterpret_cast<Function>(glimraSymbol(name));
}

// A depth-map-like scene: shapes of several grey levels and colours on
// black, with circles and lines for the Hough filters to find.
const std::vector<uint32_t> &scenePixels()
{
    // Built on first use and then shared by the cases. The fixed seed repeats the scene, but the
    // shapes draw from one generator, so adding or reordering a shape changes those after it.
    static const std::vector<uint32_t> pixels = [] {
        cv::Mat scene(side, side, CV_8UC4, cv::Scalar(0, 0, 0, 255));
        cv::RNG rng(2026);
        const auto anywhere = [&] { return cv::Point(rng.uniform(0, side), rng.uniform(0, side)); };
        const auto colour = [&] {
            return cv::Scalar(rng.uniform(0, 256), rng.uniform(0, 256), rng.uniform(0, 256), 255);
        };
        // Filled shapes come first so that they cannot cover the outlines and lines drawn next.
        for (int i = 0; i < 4; ++i)
            cv::rectangle(scene, anywhere(), anywhere(), colour(), cv::FILLED);
        for (int i = 0; i < 8; ++i) {
            cv::circle(scene, anywhere(), rng.uniform(30, side / 5),
                       cv::Scalar::all(rng.uniform(160, 256)), 3);
            cv::line(scene, anywhere(), anywhere(), cv::Scalar::all(rng.uniform(160, 256)), 1);
            cv::rectangle(scene, anywhere(), anywhere(), colour(), 2);
        }
        std::vector<uint32_t> copy(size_t(side) * side);
        // One copy is enough because a freshly allocated Mat has no gaps between rows: 1024 x 1024
        // x 4 bytes.
        std::memcpy(copy.data(), scene.data, copy.size() * 4);
        return copy;
    }();
    return pixels;
}

// Uniform grey noise: hundreds of thousands of small contours.
const std::vector<uint32_t> &noisePixels()
{
    static const std::vector<uint32_t> pixels = [] {
        cv::Mat grey(side, side, CV_8UC1);
        // The upper bound is exclusive, so the levels run from 0 to 255.
        cv::RNG(2027).fill(grey, cv::RNG::UNIFORM, 0, 256);
        cv::Mat noise;
        cv::cvtColor(grey, noise, cv::COLOR_GRAY2RGBA);
        std::vector<uint32_t> copy(size_t(side) * side);
        std::memcpy(copy.data(), noise.data, copy.size() * 4);
        return copy;
    }();
    return pixels;
}

// Two ways to run one filter with the same parameters: the first fills an image the caller owns,
// the second returns a new Mat.
struct Case {
    std::function<void(const TFImage *, TFImage *)> viaExport;
    std::function<cv::Mat(const cv::Mat &)> direct;
};

double seconds(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Checks once that both paths give the same bytes, then times them in alternation. The picture
// must hold side x side pixels.
void runCase(benchmark::State &state, const Case &filter, const std::vector<uint32_t> &picture)
{
    // The export works on a copy, so the shared static picture stays as it is for later cases. The
    // Mat below wraps the same buffer, so both paths read the same memory.
    std::vector<uint32_t> inputPixels = picture;
    std::vector<uint32_t> outputPixels(inputPixels.size());
    const TFImage input{side, side, inputPixels.data()};
    TFImage output{side, side, outputPixels.data()};
    const cv::Mat inputImage(side, side, CV_8UC4, inputPixels.data());

    // Both paths must do the same work: same bytes out.
    std::srand(1);
    filter.viaExport(&input, &output);
    // Contour colours come from std::rand; without this second seeding the direct path would start
    // at another point of the sequence and the comparison could fail on colour alone.
    std::srand(1);
    const cv::Mat reference = filter.direct(inputImage);
    // Comparing in one block relies on the result's rows being contiguous. On a mismatch the case
    // ends with an error before any round is timed.
    if (std::memcmp(reference.data, outputPixels.data(), outputPixels.size() * 4) != 0) {
        state.SkipWithError("the export and the direct operations differ");
        return;
    }

    double exportTotal = 0;
    double directTotal = 0;
    bool exportFirst = false;
    for (auto _ : state) {
        const auto runExport = [&] { filter.viaExport(&input, &output); };
        // The returned Mat dies inside this lambda, so the direct time includes allocating and
        // freeing the result.
        const auto runDirect = [&] { benchmark::DoNotOptimize(filter.direct(inputImage).data); };
        // Alternating the order keeps either side from always finding warm caches.
        exportFirst = !exportFirst;
        // The flag is flipped before its first use, so odd rounds start with the export and even
        // ones with the direct path.
        double exportTime = 0;
        if (exportFirst) {
            exportTime = seconds(runExport);
            directTotal += seconds(runDirect);
        } else {
            directTotal += seconds(runDirect);
            exportTime = seconds(runExport);
        }
        exportTotal += exportTime;
        benchmark::ClobberMemory();
        // Only the export's time is reported to the library, so a minimum time set for a case
        // counts export time and the direct runs come on top.
        state.SetIterationTime(exportTime);
    }
    const double iterations = double(state.iterations());
    state.counters["export_ms"] = exportTotal / iterations * 1e3;
    state.counters["direct_ms"] = directTotal / iterations * 1e3;
    // A ratio of totals, not a mean of ratios: 220 ms against 200 ms gives 1.10, and below 1 the
    // export was the faster.
    state.counters["export/direct"] = exportTotal / directTotal;
}

void registerCases()
{
    // The parameters are written out twice in each case; change them on both sides together, or
    // the byte check in runCase rejects the case.
    const std::vector<std::pair<const char *, Case>> cases = {
        {"Sobel",
         {[](const TFImage *in, TFImage *out) {
              exported<decltype(&filterCvSobel)>("filterCvSobel")(in, out);
          },
          [](const cv::Mat &in) { return direct::sobel(in); }}},
        {"Canny",
         {[](const TFImage *in, TFImage *out) {
              exported<decltype(&filterCvCanny)>("filterCvCanny")(in, out, 50, 150);
          },
          [](const cv::Mat &in) { return direct::canny(in, 50, 150); }}},
        {"DistTransform",
         {[](const TFImage *in, TFImage *out) {
              exported<decltype(&filterCvDistTransform)>("filterCvDistTransform")(in, out, 100);
          },
          [](const cv::Mat &in) { return direct::distTransform(in, 100); }}},
        {"Contours",
         {[](const TFImage *in, TFImage *out) {
              exported<decltype(&filterCvContours)>("filterCvContours")(in, out, 100, 1, 1, 3);
          },
          [](const cv::Mat &in) { return direct::contours(in, 100, 1, 1, 3); }}},
        {"HoughLines2",
         {[](const TFImage *in, TFImage *out) {
              exported<decltype(&filterCvHoughLines2)>("filterCvHoughLines2")(in, out);
          },
          [](const cv::Mat &in) { return direct::houghLines(in); }}},
        {"HoughCircles",
         {[](const TFImage *in, TFImage *out) {
              exported<decltype(&filterCvHoughCircles)>("filterCvHoughCircles")(in, out);
          },
          [](const cv::Mat &in) { return direct::houghCircles(in); }}},
        {"LogPolar",
         {[](const TFImage *in, TFImage *out) {
              // With magnitude 80 a corner, about 724 pixels from the centre, lands near column 80
              // x ln 724 = 527, so the whole picture fits in the 1024 columns.
              exported<decltype(&filterCvLogPolar)>("filterCvLogPolar")(in, out, 512, 512, 80.0f,
                                                                        0);
          },
          [](const cv::Mat &in) { return direct::logPolar(in, 512, 512, 80.0f, 0); }}},
        {"LogPolarInverse",
         {[](const TFImage *in, TFImage *out) {
              exported<decltype(&filterCvLogPolar)>("filterCvLogPolar")(in, out, 512, 512, 80.0f,
                                                                        1);
          },
          [](const cv::Mat &in) { return direct::logPolar(in, 512, 512, 80.0f, 1); }}},
    };
    // Each lambda keeps its own copy of the filter, because the list is gone by the time the
    // benchmarks run.
    for (const auto &[name, filter] : cases)
        benchmark::RegisterBenchmark(
            (std::string("Frame/") + name).c_str(),
            [filter = filter](benchmark::State &state) { runCase(state, filter, scenePixels()); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    // The quadratic side takes many seconds a round: a few rounds suffice.
    const Case noise{
        [](const TFImage *in, TFImage *out) {
            // Threshold 128, filled, no approximation; the last 0 is an epsilon that the direct
            // path then does not use.
            exported<decltype(&filterCvContours)>("filterCvContours")(in, out, 128, 1, 0, 0);
        },
        [](const cv::Mat &in) { return direct::contoursFromTheWholeList(in, 128, 1, 0, 0); }};
    // Two fixed rounds let each path go first once.
    benchmark::RegisterBenchmark(
        "Contours/Noise",
        [noise](benchmark::State &state) { runCase(state, noise, noisePixels()); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
}

} // namespace

int main(int argc, char **argv)
{
    // Cases are registered at run time, so this must come before the run below, which sees only
    // what is registered by then.
    registerCases();
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows; whatever is left is reported and ends the program
    // with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
