// One depth map file to one mesh file, in process: the map opened by
// readDepthMap at its own depth, written by exportMeshFile in every format,
// read back by the tests' own readers and checked against the samples
// written: the grid's counts and heights, every triangle facing up and the
// rectangle covered once, an adaptive mesh within its bound by the
// brute-force checker.
#include "heightfield/depthMapReader.h"
#include "meshfile/meshFile.h"
#include "tests/adaptive/meshChecker.h"
#include "tests/support/meshFileReader.h"
#include "tests/support/scratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kWidth = 9, kHeight = 7;

// A curved relief, so that an adaptive mesh needs more than two triangles,
// in each depth's own units.
int grey(int c, int r) { return 10 + 3 * c * c + 5 * r; }
std::uint16_t wide(int c, int r) { return std::uint16_t(1000 + 700 * c * c + 1500 * r + c); }
float real(int c, int r) { return -3.25f + 0.5f * float(c * c) - 0.75f * float(r); }

struct Depth {
    const char *name;
    const char *file;
    SampleDepth depth;
};
const Depth kDepths[] = {{"u8", "map.pgm", SampleDepth::U8},
                         {"u16", "map16.pgm", SampleDepth::U16},
                         {"f32", "map.pfm", SampleDepth::F32}};

double expectedHeight(SampleDepth depth, int c, int r)
{
    switch (depth) {
    case SampleDepth::U8: return grey(c, r);
    case SampleDepth::U16: return wide(c, r) / 257.0;
    case SampleDepth::F32: return real(c, r);
    }
    return 0;
}

// PGM at 8 or 16 bits (big-endian) and PFM (little-endian, bottom row first).
std::string fileBytes(SampleDepth depth)
{
    std::string bytes;
    if (depth == SampleDepth::F32) {
        bytes = "Pf\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n-1.0\n";
        for (int r = kHeight - 1; r >= 0; --r)
            for (int c = 0; c < kWidth; ++c) {
                const float v = real(c, r);
                bytes.append(reinterpret_cast<const char *>(&v), 4);
            }
        return bytes;
    }
    const bool sixteen = depth == SampleDepth::U16;
    bytes = "P5\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) +
            (sixteen ? "\n65535\n" : "\n255\n");
    for (int r = 0; r < kHeight; ++r)
        for (int c = 0; c < kWidth; ++c) {
            if (sixteen) {
                bytes += char(wide(c, r) >> 8);
                bytes += char(wide(c, r) & 0xff);
            } else {
                bytes += char(grey(c, r));
            }
        }
    return bytes;
}

// The mesh as the file holds it, in z-up axes.
ReadMesh readBack(ExportFormat format, const std::string &file)
{
    const std::string bytes = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    switch (format) {
    case ExportFormat::Obj: return readObj(bytes);
    case ExportFormat::StlAscii: return readStlAscii(bytes);
    case ExportFormat::StlBinary: return readStlBinary(bytes);
    case ExportFormat::ThreeMf: return readThreeMf(file);
    case ExportFormat::Ply: return readPly(bytes);
    case ExportFormat::Glb: {
        ReadMesh mesh = readGlb(bytes);
        // glTF is y-up with +z towards the viewer: z-up is (X, -Z, Y).
        for (FilePoint &p : mesh.vertices)
            p = {p[0], -p[2], p[1]};
        return mesh;
    }
    }
    return {};
}

// Twice the area of t seen from +z; positive when it faces up.
double upArea(const ReadMesh &mesh, const std::array<std::uint32_t, 3> &t)
{
    const FilePoint &a = mesh.vertices[t[0]], &b = mesh.vertices[t[1]], &c = mesh.vertices[t[2]];
    return (double(b[0]) - a[0]) * (double(c[1]) - a[1]) -
           (double(c[0]) - a[0]) * (double(b[1]) - a[1]);
}

// The file's vertices as samples: the ground position's column and row,
// and the height, in the mesher's (column, row, height) axes. The ground
// is read from the file's own extent, so any placement of the rectangle
// (north up or down) maps back.
TriangleMesh asSamples(const ReadMesh &mesh, const HeightField &map)
{
    float low[2] = {INFINITY, INFINITY}, high[2] = {-INFINITY, -INFINITY};
    for (const FilePoint &p : mesh.vertices)
        for (int k = 0; k < 2; ++k)
            low[k] = std::min(low[k], p[k]), high[k] = std::max(high[k], p[k]);
    TriangleMesh samples;
    for (const FilePoint &p : mesh.vertices) {
        const double column = (p[0] - low[0]) / (high[0] - low[0]) * (map.width - 1);
        // Rows run down the picture, which is +y or -y in the file.
        const double across = (p[1] - low[1]) / (high[1] - low[1]) * (map.height - 1);
        samples.vertices.push_back({float(std::round(column)), float(std::round(across)), p[2]});
    }
    for (const auto &t : mesh.triangles)
        samples.triangles.push_back({t[0], t[1], t[2]});
    return samples;
}

class OpenAndExport
    : public ScratchFolder,
      public testing::WithParamInterface<std::tuple<Depth, OutputFormat, MeshKind>> {};

TEST_P(OpenAndExport, GivesTheMapsSamplesInTheFile)
{
    const auto [depth, format, kind] = GetParam();
    const std::string input = path(depth.file);
    write(input, fileBytes(depth.depth));

    HeightField map = readDepthMap(input);
    ASSERT_EQ(map.width, kWidth);
    ASSERT_EQ(map.height, kHeight);
    ASSERT_EQ(map.depth, depth.depth);
    for (int r = 0; r < kHeight; ++r)
        for (int c = 0; c < kWidth; ++c)
            ASSERT_FLOAT_EQ(map.heightFloat(c, r), float(expectedHeight(depth.depth, c, r)))
                << "sample " << c << ", " << r;

    MeshFileRequest request;
    request.format = format.id;
    request.mesh.kind = kind;
    request.source = depth.file;
    const std::string output = path(std::string("out") + std::string(format.suffix));
    GridTables tables;
    int created = 0;
    double lastProgress = 0;
    ExportEvents events{[&] { ++created; }, [&](double share) { lastProgress = share; }};
    const HeightField opened = map;
    const std::string summary = exportMeshFile(request, std::move(map), output, events, tables);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{depth.file, "out" + std::string(format.suffix)}))
        << "a temporary file left beside the output";
    EXPECT_EQ(summary.empty(), kind == MeshKind::Grid) << summary;

    const ReadMesh mesh = readBack(format.id, output);
    ASSERT_FALSE(mesh.triangles.empty());
    double covered = 0;
    for (const auto &t : mesh.triangles) {
        const double area = upArea(mesh, t);
        EXPECT_GT(area, 0) << "a triangle facing down or edge-on";
        covered += area / 2;
    }
    // The ground the file spans, whatever unit it is in: the triangles seen
    // from above cover it once.
    float low[2] = {INFINITY, INFINITY}, high[2] = {-INFINITY, -INFINITY};
    for (const FilePoint &p : mesh.vertices)
        for (int k = 0; k < 2; ++k)
            low[k] = std::min(low[k], p[k]), high[k] = std::max(high[k], p[k]);
    EXPECT_NEAR(covered, double(high[0] - low[0]) * (high[1] - low[1]), 1e-3 * covered);
    EXPECT_NEAR((high[0] - low[0]) / (high[1] - low[1]), double(kWidth - 1) / (kHeight - 1), 1e-5)
        << "the rectangle's sides";

    const TriangleMesh samples = asSamples(mesh, opened);
    if (kind == MeshKind::Grid) {
        EXPECT_EQ(mesh.triangles.size(), std::size_t(2 * (kWidth - 1) * (kHeight - 1)));
        EXPECT_EQ(mesh.vertices.size(), std::size_t(kWidth * kHeight));
    } else {
        EXPECT_LT(mesh.triangles.size(), std::size_t(2 * (kWidth - 1) * (kHeight - 1)));
    }
    // Every vertex a sample at its own height, either way up the picture.
    HeightField flipped = opened;
    for (int r = 0; r < kHeight; ++r)
        for (int c = 0; c < kWidth; ++c) {
            const std::size_t from = opened.index(c, kHeight - 1 - r), to = opened.index(c, r);
            if (opened.depth == SampleDepth::U8)
                flipped.heights[to] = opened.heights[from];
            else if (opened.depth == SampleDepth::U16)
                flipped.wide[to] = opened.wide[from];
            else
                flipped.real[to] = opened.real[from];
        }
    const double bound = kind == MeshKind::Grid ? 0 : 1;
    const std::string upright = checkMesh(opened, samples, bound);
    const std::string mirrored = checkMesh(flipped, samples, bound);
    EXPECT_TRUE(upright.empty() || mirrored.empty()) << upright << "\n" << mirrored;
}

std::string caseName(const testing::TestParamInfo<std::tuple<Depth, OutputFormat, MeshKind>> &info)
{
    const auto &[depth, format, kind] = info.param;
    std::string name = std::string(depth.name) + "_" + std::string(format.cliName) +
                       (kind == MeshKind::Grid ? "_grid" : "_adaptive");
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryDepthAndFormat, OpenAndExport,
                         testing::Combine(testing::ValuesIn(kDepths),
                                          testing::ValuesIn(kOutputFormats),
                                          testing::Values(MeshKind::Grid, MeshKind::Adaptive)),
                         caseName);

// A file that cannot be written is an error and leaves nothing behind.
TEST_F(ScratchFolder, AnUnwritableOutputThrowsAndLeavesNoFile)
{
    write(path("map.pgm"), fileBytes(SampleDepth::U8));
    for (const OutputFormat &format : kOutputFormats) {
        MeshFileRequest request;
        request.format = format.id;
        GridTables tables;
        const std::string output = path("missing/out") + std::string(format.suffix);
        EXPECT_ANY_THROW(exportMeshFile(request, readDepthMap(path("map.pgm")), output, {}, tables))
            << format.cliName;
        EXPECT_FALSE(std::filesystem::exists(path("missing"))) << format.cliName;
    }
    EXPECT_EQ(names(), std::vector<std::string>{"map.pgm"});
}

} // namespace
