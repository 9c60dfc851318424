// Export speed and memory on a synthetic relief (4096 x 4096 unless
// VARDELO_BENCH_SIZE says otherwise). Outputs go to a scratch folder in
// VARDELO_BENCH_DIR (default: the system's temp folder) and are deleted.
//
// Per format, in this order:
//   Format/F      the writer into a counting sink: CPU throughput, no disk;
//   Export/F      the file export, against the baseline of a plain write of
//                 the same number of bytes in 4 MiB blocks to the same folder:
//                 vs_plain_write = export time / plain write time;
//   PeakMemory/F  the file export in a child process; vs_budget = its peak
//                 resident memory / (3 x W x H + 64 MiB), for PLY and GLB
//                 / (3 x W x H x 4 + 64 MiB);
//   AdaptiveGlb/T the GLB of the adaptive mesh at bound 1 of terrain T
//                 (noisy: the relief; smooth: a 16-bit relief without
//                 noise) against the full grid's binary STL of the same
//                 map: vs_grid_stl = GLB bytes / STL bytes.
#include "adaptiveMesher.h"
#include "byteSink.h"
#include "glbWriter.h"
#include "gridTables.h"
#include "objWriter.h"
#include "plyWriter.h"
#include "stlAsciiWriter.h"
#include "stlBinaryWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

enum Format { Obj, StlAscii, StlBinary, Ply, Glb, FormatCount };
const char *const kNames[] = {"obj", "stl", "stl-binary", "ply", "glb"};
// Bytes of the peak memory budget per pixel, besides 64 MiB.
const double kBudgetPerPixel[] = {3, 3, 3, 12, 12};

int mapSize()
{
    const char *size = std::getenv("VARDELO_BENCH_SIZE");
    return size ? std::atoi(size) : 4096;
}

HeightField makeRelief(int size)
{
    HeightField map{size, size, std::vector<std::uint8_t>(std::size_t(size) * size)};
    std::uint32_t noise = 12345;
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double h = 128 + 70 * std::sin(c / 150.0) * std::cos(r / 210.0) +
                             35 * std::sin((c + r) / 37.0) + double(noise >> 28) - 8;
            map.heights[std::size_t(r) * size + c] = std::uint8_t(std::clamp(h, 0.0, 255.0));
        }
    return map;
}

const HeightField &relief()
{
    static const HeightField map = makeRelief(mapSize());
    return map;
}

const fs::path &scratch()
{
    // Never destroyed, so the exit handler that deletes it can still read it.
    static const fs::path *folder = [] {
        const char *base = std::getenv("VARDELO_BENCH_DIR");
        std::string pattern =
            ((base ? fs::path(base) : fs::temp_directory_path()) / "vardelo-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a scratch folder");
        return new fs::path(pattern);
    }();
    static const bool removedAtExit = std::atexit([] { fs::remove_all(*folder); }) == 0;
    (void)removedAtExit;
    return *folder;
}

std::string outputFile(int format)
{
    const char *names[] = {"relief.obj", "relief.stl", "relief_bin.stl", "relief.ply",
                           "relief.glb"};
    return (scratch() / names[format]).string();
}

void exportFile(int format, const HeightField &map, const std::string &path)
{
    GridTables tables;
    if (format == Obj)
        writeObjFile(map, path);
    else if (format == Ply)
        writePlyFile(map, "relief", path);
    else if (format == Glb)
        writeGlbFile(map, {}, path);
    else if (format == StlAscii)
        writeStlAsciiFile(tables, map, path);
    else
        writeStlBinaryFile(tables, map, path);
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

std::size_t g_bytes[FormatCount];

// The output size of a format, from its Format run or counted now.
std::size_t bytesOf(int format)
{
    if (g_bytes[format] == 0) {
        GridTables tables;
        FillGridTables(tables, relief());
        CountingSink sink;
        if (format == Obj)
            writeObj(relief(), sink);
        else if (format == Ply)
            writePly(relief(), "relief", sink);
        else if (format == Glb)
            writeGlb(relief(), {}, sink);
        else if (format == StlAscii)
            writeStlAscii(tables, outputFile(format), sink);
        else
            writeStlBinary(tables, sink);
        g_bytes[format] = sink.count;
    }
    return g_bytes[format];
}

void Format(benchmark::State &state)
{
    const int format = int(state.range(0));
    const HeightField &map = relief();
    GridTables tables;
    FillGridTables(tables, map);
    double elapsed = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CountingSink sink;
        if (format == Obj)
            writeObj(map, sink);
        else if (format == Ply)
            writePly(map, "relief", sink);
        else if (format == Glb)
            writeGlb(map, {}, sink);
        else if (format == StlAscii)
            writeStlAscii(tables, outputFile(format), sink);
        else
            writeStlBinary(tables, sink);
        g_bytes[format] = sink.count;
        elapsed = seconds(std::chrono::steady_clock::now() - start);
    }
    state.SetBytesProcessed(std::int64_t(g_bytes[format]) * state.iterations());
    state.counters["format_GBps"] = double(g_bytes[format]) / elapsed / 1e9;
    state.SetLabel(kNames[format]);
}

// A plain sequential write of bytes to path in 4 MiB blocks; its seconds.
double plainWrite(const std::string &path, std::size_t bytes)
{
    static const std::vector<char> block(4u << 20, 'x');
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (std::size_t left = bytes; left > 0;) {
        const std::size_t n = std::min(left, block.size());
        if (::write(fd, block.data(), n) != ssize_t(n))
            throw std::runtime_error("plain write failed");
        left -= n;
    }
    ::close(fd);
    return seconds(std::chrono::steady_clock::now() - start);
}

// Each iteration times the plain write of the same byte count to the same
// folder, then the export, each file deleted after; the fastest of each
// gives the ratio, so a stall of the disk in one run does not decide it.
void Export(benchmark::State &state)
{
    const int format = int(state.range(0));
    const std::string path = outputFile(format);
    const std::string plainPath = (scratch() / "plain").string();
    const std::size_t bytes = bytesOf(format);
    double bestPlain = 1e300, bestExport = 1e300;
    for (auto _ : state) {
        state.PauseTiming();
        bestPlain = std::min(bestPlain, plainWrite(plainPath, bytes));
        ::unlink(plainPath.c_str());
        const auto start = std::chrono::steady_clock::now();
        exportFile(format, relief(), path);
        const double s = seconds(std::chrono::steady_clock::now() - start);
        bestExport = std::min(bestExport, s);
        state.SetIterationTime(s);
        ::unlink(path.c_str());
        state.ResumeTiming();
    }
    state.counters["plain_s"] = bestPlain;
    state.counters["export_s"] = bestExport;
    state.counters["export_GBps"] = double(bytes) / bestExport / 1e9;
    state.counters["vs_plain_write"] = bestExport / bestPlain;
    state.SetLabel(kNames[format]);
}

// The child builds the map itself, so its peak is the map plus the export.
void PeakMemory(benchmark::State &state)
{
    const int format = int(state.range(0));
    const int size = mapSize();
    for (auto _ : state) {
        int channel[2];
        if (::pipe(channel) != 0) {
            state.SkipWithError("pipe failed");
            return;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            const std::string path = outputFile(format);
            try {
                exportFile(format, makeRelief(size), path);
            } catch (...) {
                ::unlink(path.c_str());
                ::_exit(1);
            }
            ::unlink(path.c_str());
            rusage usage;
            ::getrusage(RUSAGE_SELF, &usage);
            const long kib = usage.ru_maxrss;
            (void)!::write(channel[1], &kib, sizeof kib);
            ::_exit(0);
        }
        ::close(channel[1]);
        long kib = 0;
        const bool got = ::read(channel[0], &kib, sizeof kib) == ssize_t(sizeof kib);
        ::close(channel[0]);
        ::waitpid(child, nullptr, 0);
        if (!got) {
            state.SkipWithError("the child reported nothing");
            return;
        }
        const double budget = kBudgetPerPixel[format] * size * size + 64.0 * 1024 * 1024;
        state.counters["peak_MiB"] = kib / 1024.0;
        state.counters["vs_budget"] = kib * 1024.0 / budget;
    }
    state.SetLabel(kNames[format]);
}

// A 16-bit relief of the same size without noise.
HeightField makeSmoothRelief(int size)
{
    HeightField map{size, size, {}, SampleDepth::U16};
    map.wide.resize(std::size_t(size) * size);
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            const double h = 128 + 70 * std::sin(c / 150.0) * std::cos(r / 210.0) +
                             35 * std::sin((c + r) / 370.0);
            map.wide[std::size_t(r) * size + c] = std::uint16_t(std::clamp(h, 0.0, 255.0) * 257);
        }
    return map;
}

void AdaptiveGlb(benchmark::State &state)
{
    const bool smooth = state.range(0) == 1;
    const HeightField smoothMap = smooth ? makeSmoothRelief(mapSize()) : HeightField{};
    const HeightField &map = smooth ? smoothMap : relief();
    std::size_t glb = 0, triangles = 0;
    for (auto _ : state) {
        const TriangleMesh mesh = meshAdaptive(map, {1.0, 0, {}});
        CountingSink sink;
        writeGlb(mesh, greyScaleOf(map), {}, sink);
        glb = sink.count;
        triangles = mesh.triangles.size();
    }
    const double stl = 84.0 + 50.0 * 2 * double(map.width - 1) * double(map.height - 1);
    state.counters["glb_MB"] = double(glb) / 1e6;
    state.counters["triangles"] = double(triangles);
    state.counters["vs_grid_stl"] = double(glb) / stl;
    state.SetLabel(smooth ? "smooth" : "noisy");
}

} // namespace

BENCHMARK(Format)->DenseRange(0, FormatCount - 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Export)
    ->DenseRange(0, FormatCount - 1)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PeakMemory)->DenseRange(0, FormatCount - 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(AdaptiveGlb)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
