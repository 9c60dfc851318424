// Kestrov's filters against OpenCV on the same 8-bit four-channel picture,
// first on one core, then on all. Ratios to OpenCV measured in this run are
// printed at the end; goals: Fast and Gaussian <= 0.5x GaussianBlur at
// radius 50 and <= 0.05x at radius 250, bilateral <= 0.25x bilateralFilter,
// cost per pixel the same at 4096x4096 as at 1024x1024.
//   build*/bin/kestrov_bench [--benchmark_min_time=0.5]
#include "kestrov/kestrov.h"
#include "kestrov/parallelFor.h"
#include "kestrov/planeFilters.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// A depth-map-like picture: smooth relief, a few steps, a little noise.
cv::Mat depthPicture(int size)
{
    // The fixed seed gives the same pixels in every run, so timings from different runs refer to
    // the same picture.
    cv::Mat picture(size, size, CV_8UC4);
    std::mt19937 random(7);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The terms stay inside 8 bits: 110 ± 60 gives 50 to 170, the right half adds 50, and
            // the noise is -4 to 4, so values run from 46 to 224 and the clamp below only guards
            // changes to these numbers.
            const double relief = 110 + 60 * std::sin(x * 6.0 / size) * std::cos(y * 9.0 / size) +
                                  (x > size / 2 ? 50 : 0) + int(random() % 9) - 4;
            const auto grey = uchar(std::clamp(relief, 0.0, 255.0));
            // Three equal colour channels make the picture grey; colourPicture() and plane() both
            // rely on channel 0 standing for all three.
            picture.at<cv::Vec4b>(y, x) = cv::Vec4b(grey, grey, grey, 255);
        }
    return picture;
}

// The same relief with channels that differ, as a colour photograph has:
// the grey fast paths do not apply.
cv::Mat colourPicture(int size)
{
    // Built afresh rather than taken from picture(): a cv::Mat copy shares its pixels, so editing
    // the cached one in place would turn the grey picture coloured as well.
    cv::Mat picture = depthPicture(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            auto &p = picture.at<cv::Vec4b>(y, x);
            // Read before p is overwritten, since p refers to the pixel itself.
            const int grey = p[0];
            // Grey 100 becomes 100, 110, 155. The first and third channels can never be equal, as
            // grey = 255 - grey has no whole-number solution, so no pixel is left grey.
            p = cv::Vec4b(uchar(grey), uchar(std::min(255, grey * 4 / 5 + 30)), uchar(255 - grey),
                          255);
        }
    return picture;
}

// Builds each size and colouring on first request and keeps it for the whole run, so the Kestrov
// and OpenCV cases read identical pixels. The reference stays valid while other sizes are added,
// because std::map does not move its elements.
const cv::Mat &picture(int size, bool colour = false)
{
    static std::map<std::pair<int, bool>, cv::Mat> cache;
    // The lookup inserts an empty Mat for a new key, which is what the test below recognises as
    // not built yet.
    auto &p = cache[{size, colour}];
    if (p.empty())
        p = colour ? colourPicture(size) : depthPicture(size);
    return p;
}

// Wraps the Mat's pixels without copying, so the Mat must outlive the record. No row stride is
// passed on, so the rows must be contiguous, as they are in a Mat allocated whole. The pointer is
// writable even though the Mat is const: a write through it would change the cached picture.
TFImage record(const cv::Mat &mat)
{
    return TFImage{mat.cols, mat.rows, reinterpret_cast<TFColor32 *>(mat.data)};
}

// Both limits are process-wide and last until the next call, so each benchmark sets them before
// its first filter call, the untimed one included.
void setThreads(int threads)
{
    kestrov::setThreadLimit(threads);
    // Zero means all cores here, but OpenCV takes 0 as running sequentially and a negative count
    // as its default, hence the -1.
    cv::setNumThreads(threads == 0 ? -1 : threads);
}

// One Kestrov filter per iteration through the C interface, as a host
// calls it: set(filter) gives the filter's own parameters.
template <class Parameters>
void runKestrov(benchmark::State &state, const cv::Mat &in, const char *name, Parameters &&set)
{
    // Allocated once and reused by each call, so the timed loop does not pay for a new output
    // picture.
    cv::Mat out(in.size(), in.type());
    TFImage inRecord = record(in), outRecord = record(out);
    // Creating, configuring and deleting the filter are part of the measured time. The parameters
    // belong to the filter just created, so set has to run again on each call.
    auto once = [&] {
        KestrovFilter filter = createFilter(name);
        setParameterImage(filter, "inImage", &inRecord);
        setParameterImage(filter, "outImage", &outRecord);
        set(filter);
        run(filter);
        deleteFilter(filter);
        // Makes the result count as used, so the compiler cannot drop the work that produced it.
        benchmark::DoNotOptimize(out.data);
    };
    // One untimed call first: at 4096 x 4096 a case runs a single timed
    // iteration, which would otherwise mostly time the first touch of the
    // output and of a fresh 256 MB working block, paid once per map rather
    // than once per slider step.
    once();
    for (auto _ : state)
        once();
}

// Arguments: threads (1 or 0 = all), size, then the filter's own.
void Kestrov_Blur(benchmark::State &state)
{
    setThreads(int(state.range(0)));
    runKestrov(state, picture(int(state.range(1))), "filterBlur", [&](KestrovFilter filter) {
        // Arguments 2 and 3 follow the order of the names in blurCases: mode, then radius.
        setParameterInteger(filter, "mode", state.range(2));
        setParameterInteger(filter, "radius", state.range(3));
    });
}

// Fast anisotropic on the colour picture. Arguments: threads, size, radius.
void Kestrov_AnisotropicColour(benchmark::State &state)
{
    setThreads(int(state.range(0)));
    // The true picks the colour picture. The mode is fixed at 1, so the third argument is already
    // the radius, unlike in Kestrov_Blur.
    runKestrov(state, picture(int(state.range(1)), true), "filterBlur", [&](KestrovFilter filter) {
        setParameterInteger(filter, "mode", 1);
        setParameterInteger(filter, "radius", state.range(2));
    });
}

// Arguments: threads, size, domain sigma, range sigma in percent.
void Kestrov_Bilateral(benchmark::State &state)
{
    setThreads(int(state.range(0)));
    runKestrov(state, picture(int(state.range(1))), "filtersmoothbilateral",
               [&](KestrovFilter filter) {
                   setParameterFloat(filter, "domainSigma", float(state.range(2)));
                   // Benchmark arguments are whole numbers, so the range sigma travels as a
                   // percentage: 30 becomes 0.3, and 1 becomes 0.01.
                   setParameterFloat(filter, "rangeSigma", float(state.range(3)) / 100.0f);
               });
}

// The same relief as a 16-bit map's samples (levels x 257) in a float
// plane, through the interface the height-field filters use: its cost
// against Kestrov_Blur and Kestrov_Bilateral on the same case.
const std::vector<float> &plane(int size)
{
    static std::map<int, std::vector<float>> cache;
    auto &p = cache[size];
    if (p.empty()) {
        const cv::Mat &grey = picture(size);
        p.resize(std::size_t(size) * std::size_t(size));
        // Takes channel 0 of each four-byte pixel: level 200 becomes 51400 and level 255 would
        // become 65535. A float holds these integers exactly, so the plane carries the same relief
        // without rounding.
        for (std::size_t i = 0; i < p.size(); ++i)
            p[i] = float(grey.data[4 * i] * 257);
    }
    return p;
}

// Calls filter(in, out, size) on the cached plane. The thread limit must already be set by the
// caller; only the size is read from the arguments here.
template <class Filter>
void runPlane(benchmark::State &state, Filter &&filter)
{
    const int size = int(state.range(1));
    const std::vector<float> &in = plane(size);
    std::vector<float> out(in.size());
    filter(in.data(), out.data(), size); // untimed, as in runKestrov
    for (auto _ : state) {
        filter(in.data(), out.data(), size);
        benchmark::DoNotOptimize(out.data());
    }
}

void Kestrov_BlurPlane(benchmark::State &state)
{
    setThreads(int(state.range(0)));
    runPlane(state, [&](const float *in, float *out, int size) {
        // The last argument, 65535.0, is what a full level of 255 becomes in plane(), 255 * 257,
        // so it matches the scale of the samples.
        kestrov::blurPlane(in, out, size, size, state.range(2), state.range(3), 65535.0);
    });
}

void Kestrov_BilateralPlane(benchmark::State &state)
{
    setThreads(int(state.range(0)));
    runPlane(state, [&](const float *in, float *out, int size) {
        // The range sigma is a fraction as in Kestrov_Bilateral, not a count of sample levels; the
        // 65535.0 beside it gives the scale.
        kestrov::bilateralPlane(in, out, size, size, float(state.range(2)),
                                float(state.range(3)) / 100.0f, 65535.0);
    });
}

// Same sigma as Kestrov's Gaussian: radius / 3.
void OpenCV_GaussianBlur(benchmark::State &state)
{
    setThreads(int(state.range(0)));
    const cv::Mat &in = picture(int(state.range(1)));
    // Left empty: OpenCV allocates it on the first call and reuses it afterwards, since size and
    // type stay the same.
    cv::Mat out;
    for (auto _ : state) {
        // Size(0, 0) lets OpenCV derive the kernel from sigma, and the 0.0 makes the vertical
        // sigma equal the horizontal one. Radius 50 gives sigma 16.67.
        cv::GaussianBlur(in, out, cv::Size(0, 0), double(state.range(2)) / 3.0, 0.0,
                         cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(out.data);
    }
}

void OpenCV_Blur(benchmark::State &state)
{
    setThreads(int(state.range(0)));
    const cv::Mat &in = picture(int(state.range(1)));
    // A radius counts the pixels on each side of the centre, so radius 50 is a window 101 wide.
    // The odd width gives Point(-1, -1), the centred anchor, an exact middle pixel.
    const int width = 2 * int(state.range(2)) + 1;
    cv::Mat out;
    for (auto _ : state) {
        cv::blur(in, out, cv::Size(width, width), cv::Point(-1, -1), cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(out.data);
    }
}

// bilateralFilter takes 1 or 3 channels: the picture without alpha.
// diameter -1 lets OpenCV choose its window.
void runOpenCvBilateral(benchmark::State &state, int diameter)
{
    setThreads(int(state.range(0)));
    cv::Mat in;
    // Converted before the loop, so dropping the alpha channel is not charged to OpenCV.
    cv::cvtColor(picture(int(state.range(1))), in, cv::COLOR_BGRA2BGR);
    cv::Mat out;
    for (auto _ : state) {
        // OpenCV takes the colour sigma before the spatial one, so argument 3 comes ahead of
        // argument 2. Its colour sigma is in 8-bit levels: 30 % becomes 0.3 * 255 = 76.5.
        cv::bilateralFilter(in, out, diameter, double(state.range(3)) / 100.0 * 255.0,
                            double(state.range(2)), cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(out.data);
    }
}

void OpenCV_Bilateral(benchmark::State &state) { runOpenCvBilateral(state, -1); }

// The same over 4 domain sigmas, the window a sum within a level of the
// exact one needs. With its own window OpenCV sums over 1.5 sigmas only,
// 7 levels off two pixels from a step of 100 at sigma 3.
void OpenCV_BilateralWide(benchmark::State &state)
{
    // Four sigmas on each side plus the centre: domain sigma 1 gives a diameter of 9, 3 gives 25,
    // and 5 gives 41.
    runOpenCvBilateral(state, 2 * int(std::ceil(4.0 * double(state.range(2)))) + 1);
}

// Thirty cases, fifteen for each thread setting. RatioReporter finds results by full name, so an
// argument renamed, reordered or removed here must change there too; otherwise its line silently
// disappears from the summary.
void blurCases(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"threads", "size", "mode", "radius"});
    for (int threads : {1, 0}) {
        for (int mode : {0, 1, 2})
            for (int radius : {0, 5, 50, 250})
                b->Args({threads, 1024, mode, radius});
        // The large size runs only at radius 50, the one radius whose cost per pixel is compared
        // between sizes.
        for (int mode : {0, 1, 2})
            b->Args({threads, 4096, mode, 50});
    }
}

void colourCases(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"threads", "size", "radius"});
    for (int threads : {1, 0})
        for (int radius : {5, 50, 250})
            b->Args({threads, 1024, radius});
}

void bilateralCases(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"threads", "size", "domain", "range%"});
    for (int threads : {1, 0}) {
        // Together with the next loop this covers six range sigmas at each of three domain sigmas,
        // the same grid that the summary and the goals walk through.
        for (int domain : {1, 3, 5})
            for (int range : {10, 30})
                b->Args({threads, 1024, domain, range});
        // The rest of the slider's range sigmas, 0.01 to 100.
        for (int domain : {1, 3, 5})
            for (int range : {1, 3, 100, 10000})
                b->Args({threads, 1024, domain, range});
        // Pairs with the 1024 case of the same sigmas for the cost-per-pixel line.
        b->Args({threads, 4096, 5, 30});
        // Past the tiled sum's domain sigmas: the range layers.
        b->Args({threads, 1024, 20, 30});
    }
}

// Each case has a twin in blurCases with the same arguments, which the float-plane comparison
// divides by.
void planeBlurCases(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"threads", "size", "mode", "radius"});
    for (int threads : {1, 0})
        for (int mode : {0, 1, 2})
            b->Args({threads, 1024, mode, 50});
}

// The ranges must also occur in bilateralCases at domain 5, as the 8-bit result is the divisor.
void planeBilateralCases(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"threads", "size", "domain", "range%"});
    for (int threads : {1, 0})
        for (int range : {3, 10, 30})
            b->Args({threads, 1024, 5, range});
}

// Only the two radii that the summary compares with GaussianBlur.
void openCvGaussianCases(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"threads", "size", "radius"});
    for (int threads : {1, 0})
        for (int radius : {50, 250})
            b->Args({threads, 1024, radius});
}

void openCvBlurCases(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"threads", "size", "radius"});
    for (int threads : {1, 0})
        b->Args({threads, 1024, 50});
}

// Serves both OpenCV bilateral benchmarks, so each Kestrov case at 1024 with domain 1, 3 or 5 has
// a partner with either window.
void openCvBilateralCases(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"threads", "size", "domain", "range%"});
    for (int threads : {1, 0}) {
        for (int range : {1, 3, 10, 30, 100, 10000})
            b->Args({threads, 1024, 5, range});
        // bilateralFilter's window, and so its time, shrinks with the domain sigma.
        for (int domain : {1, 3})
            for (int range : {1, 3, 10, 30, 100, 10000})
                b->Args({threads, 1024, domain, range});
    }
}

// UseRealTime measures wall time, because the calling thread's CPU time would miss work done on
// other threads. It also appends the "/real_time" that the reporter's keys end in, and the
// millisecond unit is what the reporter's limits assume.
BENCHMARK(Kestrov_Blur)->Apply(blurCases)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Kestrov_AnisotropicColour)
    ->Apply(colourCases)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(OpenCV_GaussianBlur)
    ->Apply(openCvGaussianCases)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(OpenCV_Blur)->Apply(openCvBlurCases)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Kestrov_Bilateral)->Apply(bilateralCases)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Kestrov_BlurPlane)->Apply(planeBlurCases)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Kestrov_BilateralPlane)
    ->Apply(planeBilateralCases)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(OpenCV_Bilateral)
    ->Apply(openCvBilateralCases)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(OpenCV_BilateralWide)
    ->Apply(openCvBilateralCases)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Prints as usual, then each Kestrov case against its OpenCV baseline.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Collects times as the benchmarks finish. Aggregates such as means are left out, and a
    // repeated name overwrites the earlier entry, so the last repetition counts.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration)
                m_ms[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // The library calls this after the last benchmark, when both sides of each ratio have been
    // recorded, so the order of registration does not matter.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nRatios to OpenCV in this run (lower is faster):\n");
        for (const char *threads : {"1", "0"}) {
            const std::string t = threads;
            const std::string label = t == "1" ? "one core" : "all cores";
            for (const char *radius : {"50", "250"}) {
                // Keys are spelled exactly as the library builds them: function, then name:value
                // pairs in ArgNames order, then the real-time suffix.
                const std::string cv = "OpenCV_GaussianBlur/threads:" + t +
                                       "/size:1024/radius:" + radius + "/real_time";
                for (const char *mode : {"0", "1", "2"})
                    ratio(label + " mode " + mode + " radius " + radius + " vs GaussianBlur",
                          "Kestrov_Blur/threads:" + t + "/size:1024/mode:" + mode +
                              "/radius:" + radius + "/real_time",
                          cv);
            }
            ratio(label + " mode 0 radius 50 vs blur",
                  "Kestrov_Blur/threads:" + t + "/size:1024/mode:0/radius:50/real_time",
                  "OpenCV_Blur/threads:" + t + "/size:1024/radius:50/real_time");
            for (const char *domain : {"1", "3", "5"})
                for (const char *range : {"1", "3", "10", "30", "100", "10000"})
                    ratio(label + " bilateral domain " + domain + " range " + range +
                              "% vs bilateralFilter",
                          "Kestrov_Bilateral/threads:" + t + "/size:1024/domain:" + domain +
                              "/range%:" + range + "/real_time",
                          "OpenCV_Bilateral/threads:" + t + "/size:1024/domain:" + domain +
                              "/range%:" + range + "/real_time");
        }
        // 4096 x 4096 has 16 times the pixels of 1024 x 1024, hence the scale of 16: 32 ms against
        // 2 ms would print 1.0.
        std::printf("\nCost per pixel at 4096x4096 against 1024x1024 (1.0 = linear):\n");
        for (const char *threads : {"1", "0"}) {
            const std::string t = threads;
            const std::string label = t == "1" ? "one core" : "all cores";
            for (const char *mode : {"0", "1", "2"})
                ratio(label + " mode " + mode + " radius 50",
                      "Kestrov_Blur/threads:" + t + "/size:4096/mode:" + mode +
                          "/radius:50/real_time",
                      "Kestrov_Blur/threads:" + t + "/size:1024/mode:" + mode +
                          "/radius:50/real_time",
                      16.0);
            ratio(label + " bilateral domain 5 range 30%",
                  "Kestrov_Bilateral/threads:" + t + "/size:4096/domain:5/range%:30/real_time",
                  "Kestrov_Bilateral/threads:" + t + "/size:1024/domain:5/range%:30/real_time",
                  16.0);
        }
        // Here the divisor is Kestrov's own 8-bit result, not OpenCV's, so 1.0 means the float
        // plane costs the same.
        std::printf("\n16-bit samples in a float plane against the 8-bit record:\n");
        for (const char *threads : {"1", "0"}) {
            const std::string t = threads;
            const std::string label = t == "1" ? "one core" : "all cores";
            for (const char *mode : {"0", "1", "2"})
                ratio(label + " mode " + mode + " radius 50",
                      "Kestrov_BlurPlane/threads:" + t + "/size:1024/mode:" + mode +
                          "/radius:50/real_time",
                      "Kestrov_Blur/threads:" + t + "/size:1024/mode:" + mode +
                          "/radius:50/real_time");
            for (const char *range : {"3", "10", "30"})
                ratio(label + " bilateral domain 5 range " + range + "%",
                      "Kestrov_BilateralPlane/threads:" + t +
                          "/size:1024/domain:5/range%:" + range + "/real_time",
                      "Kestrov_Bilateral/threads:" + t + "/size:1024/domain:5/range%:" + range +
                          "/real_time");
        }
        goals();
    }

    // The single-core time goals at 1024x1024, met or not, in this run.
    void goals()
    {
        std::printf("\nGoals on one core at 1024x1024:\n");
        for (const char *radius : {"5", "50", "250"}) {
            // The empty baseline name makes this a pure time limit, with no ratio to OpenCV.
            goal(std::string("fast anisotropic radius ") + radius + ", grey depth map, <= 30 ms",
                 std::string("Kestrov_Blur/threads:1/size:1024/mode:1/radius:") + radius +
                     "/real_time",
                 "", 30.0);
            goal(std::string("fast anisotropic radius ") + radius + ", colour picture, <= 30 ms",
                 std::string("Kestrov_AnisotropicColour/threads:1/size:1024/radius:") + radius +
                     "/real_time",
                 "", 30.0);
        }
        for (const char *domain : {"1", "3", "5"})
            for (const char *range : {"1", "3", "10", "30", "100", "10000"}) {
                const std::string args = std::string("/threads:1/size:1024/domain:") + domain +
                                         "/range%:" + range + "/real_time";
                char sigma[16];
                // Turns the percentage from the key back into the sigma for the label: "30" prints
                // as 0.3 and "10000" as 100.
                std::snprintf(sigma, sizeof sigma, "%g", std::stod(range) / 100.0);
                goal(std::string("bilateral domain ") + domain + " range " + sigma +
                         ", <= 60 ms and <= 0.25x",
                     "Kestrov_Bilateral" + args, "OpenCV_Bilateral" + args, 60.0);
            }
        // These lines are informative only: they use ratio(), so no goal is judged against the
        // wide window.
        std::printf("\nBilateral on one core against OpenCV over the same 4-sigma window:\n");
        for (const char *domain : {"1", "3", "5"})
            for (const char *range : {"1", "3", "10", "30", "100", "10000"}) {
                const std::string args = std::string("/threads:1/size:1024/domain:") + domain +
                                         "/range%:" + range + "/real_time";
                ratio(std::string("bilateral domain ") + domain + " range " + range + "%",
                      "Kestrov_Bilateral" + args, "OpenCV_BilateralWide" + args);
            }
    }

private:
    // Prints one verdict, or nothing if a needed result is absent, as when a filter on the command
    // line left that benchmark out.
    void goal(const std::string &label, const std::string &ours, const std::string &theirs,
              double limitMs)
    {
        // Must come before the lookups below, because operator[] would insert a missing name with
        // a time of 0.
        if (!m_ms.count(ours) || (!theirs.empty() && !m_ms.count(theirs)))
            return;
        const double ms = m_ms[ours];
        bool met = ms <= limitMs;
        if (!theirs.empty()) {
            // Both conditions must hold: 50 ms against OpenCV's 180 ms is within a 60 ms limit but
            // above a quarter of 180, 45 ms, so it is not met.
            met = met && ms <= 0.25 * m_ms[theirs];
            std::printf("  %-58s %7.1f ms  %6.3fx  %s\n", label.c_str(), ms, ms / m_ms[theirs],
                        met ? "met" : "NOT met");
        } else {
            std::printf("  %-58s %7.1f ms          %s\n", label.c_str(), ms,
                        met ? "met" : "NOT met");
        }
    }

    // Divides our time by theirs and then by scale, the factor by which our case has more pixels.
    // It stays silent when either result is absent.
    void ratio(const std::string &label, const std::string &ours, const std::string &theirs,
               double scale = 1.0)
    {
        if (m_ms.count(ours) && m_ms.count(theirs))
            std::printf("  %-58s %6.3fx  (%.1f ms vs %.1f ms)\n", label.c_str(),
                        m_ms[ours] / m_ms[theirs] / scale, m_ms[ours], m_ms[theirs]);
    }
    // Milliseconds by full benchmark name, filled by ReportRuns and read once all runs are over.
    std::map<std::string, double> m_ms;
};

} // namespace

int main(int argc, char **argv)
{
    // Takes the library's own flags out of argv and has to precede the run, which depends on them.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // Finalize runs inside this call, so the summary is printed before it returns. The verdicts
    // are text only: a missed goal does not change the exit code.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
