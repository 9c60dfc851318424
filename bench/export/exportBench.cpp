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
//                 resident memory / (3 x W x H + 64 MiB).
//
// The indexed-mesh writers, over the full grid of the relief as a mesh
// (kind 0: whole heights, the bytes of the grid writers) and over the same
// mesh with fractional heights (kind 1, as a 16-bit map gives):
//   MeshFormat/F/K  the writer into a counting sink; vs_grid_writer = its
//                   time / the grid writer's time on the same relief;
//   MeshExport/F/K  the file export; vs_plain_write as for Export.
#include "byteSink.h"
#include "gridTables.h"
#include "meshObjWriter.h"
#include "meshStlAsciiWriter.h"
#include "meshStlBinaryWriter.h"
#include "objWriter.h"
#include "stlAsciiWriter.h"
#include "stlBinaryWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

enum Format { Obj, StlAscii, StlBinary, FormatCount };
const char *const kNames[] = {"obj", "stl", "stl-binary"};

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
    const char *names[] = {"relief.obj", "relief.stl", "relief_bin.stl"};
    return (scratch() / names[format]).string();
}

void exportFile(int format, const HeightField &map, const std::string &path)
{
    GridTables tables;
    if (format == Obj)
        writeObjFile(map, path);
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

// The grid writer of format over the map the tables hold.
void writeGrid(int format, const GridTables &tables, ByteSink &sink)
{
    if (format == Obj)
        writeObj(tables.vertices.map(), sink);
    else if (format == StlAscii)
        writeStlAscii(tables, outputFile(format), sink);
    else
        writeStlBinary(tables, sink);
}

// The output size of a format, from its Format run or counted now.
std::size_t bytesOf(int format)
{
    if (g_bytes[format] == 0) {
        GridTables tables;
        FillGridTables(tables, relief());
        CountingSink sink;
        writeGrid(format, tables, sink);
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
        writeGrid(format, tables, sink);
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
void timeAgainstPlainWrite(benchmark::State &state, const std::string &path, std::size_t bytes,
                           const std::function<void()> &exportIt)
{
    const std::string plainPath = (scratch() / "plain").string();
    double bestPlain = 1e300, bestExport = 1e300;
    for (auto _ : state) {
        state.PauseTiming();
        bestPlain = std::min(bestPlain, plainWrite(plainPath, bytes));
        ::unlink(plainPath.c_str());
        const auto start = std::chrono::steady_clock::now();
        exportIt();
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
}

void Export(benchmark::State &state)
{
    const int format = int(state.range(0));
    const std::string path = outputFile(format);
    timeAgainstPlainWrite(state, path, bytesOf(format),
                          [&] { exportFile(format, relief(), path); });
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
        const double budget = 3.0 * size * size + 64.0 * 1024 * 1024;
        state.counters["peak_MiB"] = kib / 1024.0;
        state.counters["vs_budget"] = kib * 1024.0 / budget;
    }
    state.SetLabel(kNames[format]);
}

// The relief's full grid as an indexed mesh; fractional heights divide by
// 257 as 16-bit samples do.
const TriangleMesh &reliefMesh(int kind)
{
    static TriangleMesh meshes[2];
    TriangleMesh &mesh = meshes[kind];
    if (mesh.vertices.empty()) {
        const HeightField &map = relief();
        for (int r = 0; r < map.height; ++r)
            for (int c = 0; c < map.width; ++c) {
                const float h = map.at(c, r);
                mesh.vertices.push_back({float(c), float(r), kind == 0 ? h : h * 256.5f / 257.0f});
            }
        const auto w = std::uint32_t(map.width);
        for (std::uint32_t r = 0; r + 1 < std::uint32_t(map.height); ++r)
            for (std::uint32_t c = 0; c + 1 < w; ++c) {
                const std::uint32_t tl = r * w + c;
                mesh.triangles.push_back({tl, tl + 1, tl + w});
                mesh.triangles.push_back({tl + 1, tl + w + 1, tl + w});
            }
    }
    return mesh;
}

void writeMesh(int format, const TriangleMesh &mesh, ByteSink &sink)
{
    if (format == Obj)
        writeMeshObj(mesh, sink);
    else if (format == StlAscii)
        writeMeshStlAscii(mesh, outputFile(format), sink);
    else
        writeMeshStlBinary(mesh, sink);
}

double g_gridFormatSeconds[FormatCount];

void MeshFormat(benchmark::State &state)
{
    const int format = int(state.range(0)), kind = int(state.range(1));
    const TriangleMesh &mesh = reliefMesh(kind);
    if (g_gridFormatSeconds[format] == 0) {
        GridTables tables;
        FillGridTables(tables, relief());
        const auto start = std::chrono::steady_clock::now();
        CountingSink sink;
        writeGrid(format, tables, sink);
        g_gridFormatSeconds[format] = seconds(std::chrono::steady_clock::now() - start);
    }
    double best = 1e300;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CountingSink sink;
        writeMesh(format, mesh, sink);
        best = std::min(best, seconds(std::chrono::steady_clock::now() - start));
        bytes = sink.count;
    }
    state.counters["format_GBps"] = double(bytes) / best / 1e9;
    state.counters["vs_grid_writer"] = best / g_gridFormatSeconds[format];
    state.SetLabel(std::string(kNames[format]) + (kind == 0 ? " whole" : " fractional"));
}

void MeshExport(benchmark::State &state)
{
    const int format = int(state.range(0)), kind = int(state.range(1));
    const TriangleMesh &mesh = reliefMesh(kind);
    const std::string path = outputFile(format);
    CountingSink counted;
    writeMesh(format, mesh, counted);
    timeAgainstPlainWrite(state, path, counted.count, [&] {
        if (format == Obj)
            writeMeshObjFile(mesh, path);
        else if (format == StlAscii)
            writeMeshStlAsciiFile(mesh, path);
        else
            writeMeshStlBinaryFile(mesh, path);
    });
    state.SetLabel(std::string(kNames[format]) + (kind == 0 ? " whole" : " fractional"));
}

} // namespace

BENCHMARK(Format)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Export)->DenseRange(0, 2)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PeakMemory)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MeshFormat)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(MeshExport)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
