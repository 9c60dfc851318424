// Export speed and memory on a synthetic relief (4096 x 4096 unless
// VARDELO_BENCH_SIZE says otherwise), as an 8-bit and as a 16-bit map (the
// second argument of each benchmark: 8 or 16). Outputs go to a scratch folder in
// VARDELO_BENCH_DIR (default: the system's temp folder) and are deleted.
//
// Per format, in this order:
//   Format/F      the writer into a counting sink: CPU throughput, no disk;
//   Export/F      the file export, against the baseline of a plain write of
//                 the same number of bytes in 4 MiB blocks to the same folder:
//                 vs_plain_write = export time / plain write time;
//   PeakMemory/F  the file export in a child process; vs_budget = its peak
//                 resident memory / (3 x W x H + 64 MiB) for 8-bit maps,
//                 / (4 x W x H x 2 + 64 MiB) for 16-bit ones, and for PLY
//                 and GLB / (3 x W x H x 4 + 64 MiB);
//   AdaptiveGlb/T the GLB of the adaptive mesh at bound 1 of the adaptive
//                 mesher's terrain T (0 noisy, 1 smooth; terrain.h) against
//                 the full grid's binary STL of the same map: vs_grid_stl =
//                 GLB bytes / STL bytes.
//
// The indexed-mesh writers, over the full grid of the relief as a mesh: from
// the 8-bit map whole heights (the bytes of the grid writers), from the
// 16-bit one fractional heights:
//   MeshFormat/F  the writer into a counting sink; vs_grid_writer = its time
//                 / the grid writer's time on the same map;
//   MeshExport/F  the file export; vs_plain_write as for Export.
#include "adaptive/adaptiveMesher.h"
#include "adaptive/meshAssembly.h"
#include "bench/support/benchScratch.h"
#include "bench/support/childPeakMemory.h"
#include "bench/support/terrain.h"
#include "gltf/glbWriter.h"
#include "obj/meshObjWriter.h"
#include "obj/objWriter.h"
#include "output/byteSink.h"
#include "ply/plyWriter.h"
#include "stl/gridTables.h"
#include "stl/meshStlAsciiWriter.h"
#include "stl/meshStlBinaryWriter.h"
#include "stl/stlAsciiWriter.h"
#include "stl/stlBinaryWriter.h"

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

enum Format { Obj, StlAscii, StlBinary, Ply, Glb, FormatCount };
const char *const kNames[] = {"obj", "stl", "stl-binary", "ply", "glb"};

int mapSize()
{
    const char *size = std::getenv("VARDELO_BENCH_SIZE");
    return size ? std::atoi(size) : 4096;
}

// 16-bit maps keep the relief's fractions of a grey level.
HeightField makeRelief(int size, int bits)
{
    HeightField map{size, size, std::vector<std::uint8_t>(std::size_t(size) * size)};
    if (bits == 16) {
        map.depth = SampleDepth::U16;
        map.wide.resize(map.heights.size());
        map.heights = {};
    }
    std::uint32_t noise = 12345;
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double h = 128 + 70 * std::sin(c / 150.0) * std::cos(r / 210.0) +
                             35 * std::sin((c + r) / 37.0) + double(noise >> 28) - 8;
            const std::size_t i = std::size_t(r) * size + c;
            if (bits == 16)
                map.wide[i] = std::uint16_t(std::clamp(h * 257, 0.0, 65535.0));
            else
                map.heights[i] = std::uint8_t(std::clamp(h, 0.0, 255.0));
        }
    return map;
}

const HeightField &relief(int bits)
{
    static const HeightField eight = makeRelief(mapSize(), 8);
    if (bits == 8)
        return eight;
    static const HeightField sixteen = makeRelief(mapSize(), 16);
    return sixteen;
}

std::string labelOf(int format, int bits)
{
    return std::string(kNames[format]) + (bits == 16 ? " 16-bit" : " 8-bit");
}

const fs::path &scratch() { return benchScratch(); }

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

// The grid writer of format over map, whose tables are filled.
void writeGrid(int format, const HeightField &map, const GridTables &tables, ByteSink &sink)
{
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
}

std::size_t g_bytes[FormatCount][2];

std::size_t &bytesSlot(int format, int bits) { return g_bytes[format][bits == 16]; }

// The output size of a format, from its Format run or counted now.
std::size_t bytesOf(int format, int bits)
{
    if (bytesSlot(format, bits) == 0) {
        GridTables tables;
        FillGridTables(tables, relief(bits));
        CountingSink sink;
        writeGrid(format, relief(bits), tables, sink);
        bytesSlot(format, bits) = sink.count;
    }
    return bytesSlot(format, bits);
}

void Format(benchmark::State &state)
{
    const int format = int(state.range(0));
    const int bits = int(state.range(1));
    const HeightField &map = relief(bits);
    GridTables tables;
    FillGridTables(tables, map);
    double elapsed = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CountingSink sink;
        writeGrid(format, map, tables, sink);
        bytesSlot(format, bits) = sink.count;
        elapsed = seconds(std::chrono::steady_clock::now() - start);
    }
    state.SetBytesProcessed(std::int64_t(bytesSlot(format, bits)) * state.iterations());
    state.counters["format_GBps"] = double(bytesSlot(format, bits)) / elapsed / 1e9;
    state.SetLabel(labelOf(format, bits));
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
    const int bits = int(state.range(1));
    const std::string path = outputFile(format);
    timeAgainstPlainWrite(state, path, bytesOf(format, bits),
                          [&] { exportFile(format, relief(bits), path); });
    state.SetLabel(labelOf(format, bits));
}

// The child builds the map itself, so its peak is the map plus the export.
void PeakMemory(benchmark::State &state)
{
    const int format = int(state.range(0));
    const int bits = int(state.range(1));
    const int size = mapSize();
    for (auto _ : state) {
        const std::string path = outputFile(format);
        const long kib = childPeakKib([&] {
            struct Removed {
                const std::string &path;
                ~Removed() { ::unlink(path.c_str()); }
            } removed{path};
            exportFile(format, makeRelief(size, bits), path);
        });
        if (kib < 0) {
            state.SkipWithError("the child failed");
            return;
        }
        const double pixels = double(size) * size;
        const double perPixel = format >= Ply ? 3.0 * 4 : bits == 16 ? 4.0 * 2 : 3.0;
        const double budget = perPixel * pixels + 64.0 * 1024 * 1024;
        state.counters["peak_MiB"] = kib / 1024.0;
        state.counters["vs_budget"] = kib * 1024.0 / budget;
    }
    state.SetLabel(labelOf(format, bits));
}

void AdaptiveGlb(benchmark::State &state)
{
    const bool smooth = state.range(0) == 1;
    const HeightField map = makeTerrain(mapSize(), !smooth);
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

// The relief's full grid as an indexed mesh, with the heights heightAt()
// gives: whole grey levels for the 8-bit map, fractions for the 16-bit one.
const TriangleMesh &reliefMesh(int bits)
{
    static const TriangleMesh eight = adaptive::fullGridMesh(relief(8));
    if (bits == 8)
        return eight;
    static const TriangleMesh sixteen = adaptive::fullGridMesh(relief(16));
    return sixteen;
}

void writeMesh(int format, const TriangleMesh &mesh, const GreyScale &grey, ByteSink &sink)
{
    if (format == Obj)
        writeMeshObj(mesh, sink);
    else if (format == Ply)
        writePly(mesh, grey, "relief", sink);
    else if (format == Glb)
        writeGlb(mesh, grey, {}, sink);
    else if (format == StlAscii)
        writeMeshStlAscii(mesh, outputFile(format), sink);
    else
        writeMeshStlBinary(mesh, sink);
}

void exportMeshFile(int format, const TriangleMesh &mesh, const GreyScale &grey,
                    const std::string &path)
{
    if (format == Obj)
        writeMeshObjFile(mesh, path);
    else if (format == Ply)
        writePlyFile(mesh, grey, "relief", path);
    else if (format == Glb)
        writeGlbFile(mesh, grey, {}, path);
    else if (format == StlAscii)
        writeMeshStlAsciiFile(mesh, path);
    else
        writeMeshStlBinaryFile(mesh, path);
}

std::string meshLabelOf(int format, int bits)
{
    return std::string(kNames[format]) + (bits == 16 ? " fractional" : " whole");
}

void MeshFormat(benchmark::State &state)
{
    const int format = int(state.range(0));
    const int bits = int(state.range(1));
    const HeightField &map = relief(bits);
    const TriangleMesh &mesh = reliefMesh(bits);
    const GreyScale grey = greyScaleOf(map);
    GridTables tables;
    FillGridTables(tables, map);
    double bestGrid = 1e300, bestMesh = 1e300;
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        CountingSink gridSink;
        writeGrid(format, map, tables, gridSink);
        bestGrid = std::min(bestGrid, seconds(std::chrono::steady_clock::now() - start));
        start = std::chrono::steady_clock::now();
        CountingSink sink;
        writeMesh(format, mesh, grey, sink);
        bestMesh = std::min(bestMesh, seconds(std::chrono::steady_clock::now() - start));
        bytes = sink.count;
    }
    state.counters["format_GBps"] = double(bytes) / bestMesh / 1e9;
    state.counters["vs_grid_writer"] = bestMesh / bestGrid;
    state.SetLabel(meshLabelOf(format, bits));
}

void MeshExport(benchmark::State &state)
{
    const int format = int(state.range(0));
    const int bits = int(state.range(1));
    const TriangleMesh &mesh = reliefMesh(bits);
    const GreyScale grey = greyScaleOf(relief(bits));
    const std::string path = outputFile(format);
    CountingSink counted;
    writeMesh(format, mesh, grey, counted);
    timeAgainstPlainWrite(state, path, counted.count,
                          [&] { exportMeshFile(format, mesh, grey, path); });
    state.SetLabel(meshLabelOf(format, bits));
}

} // namespace

BENCHMARK(Format)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {8, 16}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Export)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {8, 16}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PeakMemory)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {8, 16}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(MeshFormat)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {8, 16}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(MeshExport)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {8, 16}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(AdaptiveGlb)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
