// PLY and GLB from the full grid and from an indexed mesh, read back by the
// independent readers of meshFileReader.h and checked against the height field:
// counts, every position through the axis mapping, colours, triangles
// facing up and covering the map once, GLB normals against the facets, and
// the Khronos validator's verdict on every GLB.
#include "adaptive/adaptiveMesher.h"
#include "gltf/glbWriter.h"
#include "gltfValidator.h"
#include "meshfile/meshFile.h"
#include "ply/plyWriter.h"
#include "solid/modelExport.h"
#include "tests/support/meshFileReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "tests/support/scratchFolder.h"

namespace {

HeightField bytes(int width, int height, const std::function<int(int, int)> &h)
{
    HeightField field{width, height, std::vector<std::uint8_t>(std::size_t(width) * height)};
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            field.heights[field.index(c, r)] = std::uint8_t(h(c, r));
    return field;
}

// count pseudo-random numbers below 2^24 from a fixed seed.
std::vector<std::uint32_t> randomNumbers(std::size_t count, std::uint32_t seed)
{
    std::vector<std::uint32_t> numbers(count);
    for (auto &n : numbers) {
        seed = seed * 1664525u + 1013904223u;
        n = seed >> 8;
    }
    return numbers;
}

HeightField random16(int width, int height)
{
    HeightField field{width, height, {}, SampleDepth::U16};
    for (const std::uint32_t n : randomNumbers(field.sampleCount(), 7))
        field.wide.push_back(std::uint16_t(n >> 8));
    return field;
}

// Heights from -3 to 7.5.
HeightField randomFloat(int width, int height)
{
    HeightField field{width, height, {}, SampleDepth::F32};
    for (const std::uint32_t n : randomNumbers(field.sampleCount(), 3))
        field.real.push_back(-3.0f + float(n) / float(1 << 24) * 10.5f);
    return field;
}

struct MapCase {
    const char *name;
    HeightField (*make)();
    double scale; // metres per unit in the GLB
    bool plane;   // a tilted plane: every normal is the plane's
};

const MapCase kMaps[] = {
    {"TwoByTwo", [] { return bytes(2, 2, [](int c, int r) { return 10 + 10 * c + 20 * r; }); }, 1,
     false},
    {"ThreeBySevenPlane",
     [] { return bytes(3, 7, [](int c, int r) { return 5 + 2 * c + 3 * r; }); }, 0.25, true},
    {"OneByNine", [] { return bytes(1, 9, [](int, int r) { return 30 * r; }); }, 1, false},
    {"NineByOne", [] { return bytes(9, 1, [](int c, int) { return 255 - c; }); }, 1, false},
    {"Random16Bit", [] { return random16(17, 13); }, 0.001, false},
    {"RandomFloat", [] { return randomFloat(6, 5); }, 1, false},
};

enum class Source { Grid, Mesh };
enum class Kind { Ply, Glb };

using Vec = std::array<double, 3>;

Vec cross(const Vec &u, const Vec &v)
{
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

Vec corner(const ReadMesh &mesh, std::uint32_t i)
{
    const auto &p = mesh.vertices[i];
    return {p[0], p[1], p[2]};
}

// The cross product (b - a) x (c - a) of a triangle of the file.
Vec facetCross(const ReadMesh &mesh, const std::array<std::uint32_t, 3> &t)
{
    const Vec a = corner(mesh, t[0]), b = corner(mesh, t[1]), c = corner(mesh, t[2]);
    return cross({b[0] - a[0], b[1] - a[1], b[2] - a[2]}, {c[0] - a[0], c[1] - a[1], c[2] - a[2]});
}

// The viewer's grey, worked out here from its definition: the rounded
// height for integer maps, a float map's range spread over 0 to 255.
std::uint8_t expectedGrey(const HeightField &field, double h)
{
    double level = h;
    if (field.depth == SampleDepth::F32) {
        const auto [low, high] = std::minmax_element(field.real.begin(), field.real.end());
        level = (h - *low) / (double(*high) - *low) * 255;
    }
    return std::uint8_t(std::clamp(std::floor(level + 0.5), 0.0, 255.0));
}

// What a file stores for the grey g: PLY the grey itself; glTF colours are
// linear, so GLB the byte of g's linear light (the sRGB decoding).
std::uint8_t expectedColour(Kind kind, std::uint8_t g)
{
    if (kind == Kind::Ply)
        return g;
    const double s = g / 255.0;
    const double linear = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    return std::uint8_t(std::lround(linear * 255));
}

class MeshFormats : public ScratchFolder,
                    public testing::WithParamInterface<std::tuple<Source, Kind, int>> {};

TEST_P(MeshFormats, ReadBackAsTheFieldGives)
{
    // Named copies rather than bindings, which lambdas cannot capture in C++20.
    const Source source = std::get<0>(GetParam());
    const Kind kind = std::get<1>(GetParam());
    const MapCase &map = kMaps[std::get<2>(GetParam())];
    const HeightField field = map.make();
    const TriangleMesh mesh = meshAdaptive(field, {});
    const GlbOptions options{map.scale, "relief.png"};
    const GreyScale grey = greyScaleOf(field);

    // The vertices expected, in (column, row, height) axes.
    std::vector<MeshVertex> vertices;
    std::uint64_t triangles = 0;
    if (source == Source::Grid) {
        for (int r = 0; r < field.height; ++r)
            for (int c = 0; c < field.width; ++c)
                vertices.push_back({float(c), float(r), field.heightFloat(c, r)});
        triangles = 2 * std::uint64_t(field.width - 1) * std::uint64_t(field.height - 1);
    } else {
        vertices = mesh.vertices;
        triangles = mesh.triangles.size();
    }

    const std::string file = path(kind == Kind::Ply ? "relief.ply" : "relief.glb");
    StringSink sink;
    auto writeBoth = [&] {
        if (kind == Kind::Ply && source == Source::Grid) {
            writePly(field, "relief.png", sink);
            writePlyFile(field, "relief.png", file);
        } else if (kind == Kind::Ply) {
            writePly(mesh, grey, "relief.png", sink);
            writePlyFile(mesh, grey, "relief.png", file);
        } else if (source == Source::Grid) {
            writeGlb(field, options, sink);
            writeGlbFile(field, options, file);
        } else {
            writeGlb(mesh, grey, options, sink);
            writeGlbFile(mesh, grey, options, file);
        }
    };
    if (kind == Kind::Glb && vertices.empty()) {
        // The mesher gives no mesh for a map one pixel wide: nothing to write.
        EXPECT_THROW(writeBoth(), std::runtime_error);
        EXPECT_TRUE(names().empty());
        return;
    }
    writeBoth();
    ASSERT_TRUE(read(file) == sink.bytes);
    const ReadMesh back = kind == Kind::Ply ? readPly(sink.bytes) : readGlb(sink.bytes);

    ASSERT_EQ(back.vertices.size(), vertices.size());
    ASSERT_EQ(back.triangles.size(), triangles);
    if (vertices.empty())
        return; // the mesher's empty mesh for a map one pixel wide

    // Positions: as they are in PLY; height up, columns along X, rows along
    // Z, scaled to metres in GLB.
    const double s = kind == Kind::Glb ? map.scale : 1;
    auto placed = [&](const MeshVertex &v) -> std::array<float, 3> {
        if (kind == Kind::Ply)
            return {v.x, v.y, v.z};
        return {float(v.x * s), float(v.z * s), float(v.y * s)};
    };
    std::array<float, 3> low = placed(vertices[0]), high = low;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        ASSERT_EQ(back.vertices[i], placed(vertices[i])) << "vertex " << i;
        const std::uint8_t colour = expectedColour(kind, expectedGrey(field, vertices[i].z));
        ASSERT_EQ(back.colours[i], (std::array<std::uint8_t, 4>{colour, colour, colour, 255}))
            << "vertex " << i;
        for (int k = 0; k < 3; ++k)
            low[k] = std::min(low[k], placed(vertices[i])[k]),
            high[k] = std::max(high[k], placed(vertices[i])[k]);
    }
    // The picture's top right pixel, the grid's vertex W - 1.
    if (source == Source::Grid && kind == Kind::Glb) {
        const float h = field.heightFloat(field.width - 1, 0);
        EXPECT_EQ(back.vertices[std::size_t(field.width - 1)],
                  (std::array<float, 3>{float((field.width - 1) * s), float(h * s), 0.0f}));
    }

    // Each triangle faces up (+z in PLY, +Y in GLB), and together they cover
    // the map's rectangle once: their projected areas add up to it.
    const int up = kind == Kind::Ply ? 2 : 1;
    double area = 0;
    for (const auto &t : back.triangles) {
        for (const std::uint32_t i : t)
            ASSERT_LT(i, back.vertices.size());
        const Vec n = facetCross(back, t);
        ASSERT_GT(n[std::size_t(up)], 0);
        area += n[std::size_t(up)] / 2;
    }
    const double cells = double(std::max(field.width - 1, 0)) * std::max(field.height - 1, 0);
    EXPECT_NEAR(area, cells * s * s, 1e-9 * cells);

    if (kind == Kind::Ply) {
        EXPECT_NE(std::find(back.comments.begin(), back.comments.end(), "source relief.png"),
                  back.comments.end());
        return;
    }

    const nlohmann::json &doc = back.document;
    EXPECT_EQ(doc["asset"]["generator"], "Vardelo " VARDELO_VERSION);
    EXPECT_EQ(doc["meshes"][0]["name"], "relief.png");
    const nlohmann::json &position = doc["accessors"][0];
    EXPECT_EQ(position["min"].get<std::vector<float>>(),
              std::vector<float>(low.begin(), low.end()));
    EXPECT_EQ(position["max"].get<std::vector<float>>(),
              std::vector<float>(high.begin(), high.end()));

    // Normals: the unit sum of the facets' cross products around each
    // vertex, worked out here from the file's own triangles; straight up
    // for a vertex in no triangle.
    std::vector<Vec> sums(back.vertices.size(), Vec{0, 0, 0});
    for (const auto &t : back.triangles) {
        const Vec n = facetCross(back, t);
        for (const std::uint32_t i : t)
            for (int k = 0; k < 3; ++k)
                sums[i][k] += n[k];
    }
    for (std::size_t i = 0; i < sums.size(); ++i) {
        Vec n = sums[i];
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        n = length > 0 ? Vec{n[0] / length, n[1] / length, n[2] / length} : Vec{0, 1, 0};
        if (map.plane) {
            // h = 5 + 2 c + 3 r: up the slope is -(2, 3) in (X, Z).
            const double l = std::sqrt(4.0 + 9.0 + 1.0);
            EXPECT_NEAR(n[0], -2 / l, 1e-6);
            EXPECT_NEAR(n[1], 1 / l, 1e-6);
            EXPECT_NEAR(n[2], -3 / l, 1e-6);
        }
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(back.normals[i][std::size_t(k)], n[std::size_t(k)], 1e-5)
                << "vertex " << i << " component " << k;
    }

    const ValidatorVerdict verdict = validateGlbFile(file);
    EXPECT_TRUE(verdict.clean()) << describe(verdict);
}

TEST(MeshFormatColours, AGlbMidGreyIsItsLinearLight)
{
    // Grey 128 is 21.6 % of white's light: 55, which a viewer shows as 128.
    EXPECT_EQ(expectedColour(Kind::Glb, 128), 55);
    const int greys[] = {0, 128, 200, 255};
    const HeightField field = bytes(2, 2, [&](int c, int r) { return greys[2 * r + c]; });
    StringSink sink;
    writeGlb(field, {}, sink);
    const ReadMesh back = readGlb(sink.bytes);
    ASSERT_EQ(back.colours.size(), 4u);
    EXPECT_EQ(back.colours[1], (std::array<std::uint8_t, 4>{55, 55, 55, 255}));
    EXPECT_EQ(back.colours[3], (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
}

// A DEM's no-data of -3.4e38 beside ordinary heights: the height steps
// pass float's range in the normals' sums, which still give unit normals.
TEST_F(ScratchFolder, AGridGlbOfExtremeHeightsHasUnitNormals)
{
    HeightField field{3, 3, {}, SampleDepth::F32};
    field.real = {12, 13, 11, 12, -3.4e38f, 15, 14, 13, 3.4e38f};
    writeGlbFile(field, {}, path("dem.glb"));
    const ReadMesh back = readGlb(read(path("dem.glb")));
    for (const auto &n : back.normals)
        EXPECT_NEAR(std::hypot(n[0], n[1], n[2]), 1, 1e-6) << n[0] << " " << n[1] << " " << n[2];
    const ValidatorVerdict verdict = validateGlbFile(path("dem.glb"));
    EXPECT_TRUE(verdict.clean()) << describe(verdict);
}

std::string caseName(const testing::TestParamInfo<MeshFormats::ParamType> &info)
{
    const auto [source, kind, map] = info.param;
    return std::string(source == Source::Grid ? "Grid" : "Mesh") +
           (kind == Kind::Ply ? "Ply" : "Glb") + kMaps[map].name;
}

INSTANTIATE_TEST_SUITE_P(Table, MeshFormats,
                         testing::Combine(testing::Values(Source::Grid, Source::Mesh),
                                          testing::Values(Kind::Ply, Kind::Glb),
                                          testing::Range(0, int(std::size(kMaps)))),
                         caseName);

} // namespace

namespace {

using Writer = std::function<void(ByteSink &, const std::function<void(double)> &)>;

struct WriterCase {
    const char *name;
    Writer write;
};

const HeightField &field40x30()
{
    static const HeightField field = random16(40, 30);
    return field;
}
const TriangleMesh &mesh40x30()
{
    static const TriangleMesh mesh = meshAdaptive(field40x30(), {});
    return mesh;
}

const WriterCase kWriters[] = {
    {"GridPly", [](ByteSink &s, const auto &p) { writePly(field40x30(), "m", s, p); }},
    {"MeshPly", [](ByteSink &s, const auto &p) { writePly(mesh40x30(), {}, "m", s, p); }},
    {"GridGlb", [](ByteSink &s, const auto &p) { writeGlb(field40x30(), {}, s, p); }},
    {"MeshGlb", [](ByteSink &s, const auto &p) { writeGlb(mesh40x30(), {}, {}, s, p); }},
};

class Progress : public testing::TestWithParam<WriterCase> {};

TEST_P(Progress, RisesToOne)
{
    std::vector<double> shares;
    StringSink sink;
    GetParam().write(sink, [&](double share) { shares.push_back(share); });
    ASSERT_GE(shares.size(), 2u);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_GT(shares.front(), 0);
    EXPECT_EQ(shares.back(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Writers, Progress, testing::ValuesIn(kWriters),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MeshFormatErrors, ATriangleNamingAMissingVertexIsRefused)
{
    TriangleMesh mesh{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 3}}};
    StringSink sink;
    EXPECT_THROW(writePly(mesh, {}, "m", sink), std::invalid_argument);
    EXPECT_THROW(writeGlb(mesh, {}, {}, sink), std::invalid_argument);
    EXPECT_TRUE(sink.bytes.empty());
}

TEST(MeshFormatErrors, AScaleThatIsNoPositiveNumberIsRefused)
{
    StringSink sink;
    for (const double scale : {0.0, -1.0, std::nan(""), HUGE_VAL})
        EXPECT_THROW(writeGlb(bytes(2, 2, [](int, int) { return 1; }), {scale, ""}, sink),
                     std::invalid_argument)
            << scale;
    EXPECT_TRUE(sink.bytes.empty());
}

// A file name holding a line break stays one comment line, so the header
// still parses.
TEST(MeshFormatNames, APlySourceNameKeepsToOneLine)
{
    StringSink sink;
    writePly(bytes(2, 2, [](int, int) { return 1; }), "two\nlines\r.png", sink);
    const ReadMesh back = readPly(sink.bytes);
    EXPECT_EQ(back.comments, (std::vector<std::string>{"made by Vardelo " VARDELO_VERSION,
                                                       "source two?lines?.png"}));
    EXPECT_EQ(back.vertices.size(), 4u);
}

// The validator, given a file with one normal spoiled, must say so; else a
// clean verdict above would prove nothing.
TEST_F(ScratchFolder, TheValidatorFindsASpoiledNormal)
{
    StringSink sink;
    writeGlb(bytes(2, 2, [](int c, int r) { return c + r; }), {}, sink);
    std::uint32_t jsonLength;
    std::memcpy(&jsonLength, sink.bytes.data() + 12, 4);
    const float longNormal[3] = {2, 0, 0};
    std::memcpy(sink.bytes.data() + 20 + jsonLength + 8 + 12, longNormal, 12);
    write(path("spoiled.glb"), sink.bytes);
    const ValidatorVerdict verdict = validateGlbFile(path("spoiled.glb"));
    EXPECT_GE(verdict.errors, 1) << describe(verdict);
}

} // namespace

namespace {

// The grid is made in bands on several threads: the bytes are the same for
// any count, and a file of many bands passes the validator.
TEST_F(ScratchFolder, TheGridGlbIsTheSameOnAnyNumberOfThreads)
{
    const HeightField field = random16(700, 300); // several bands of each kind
    StringSink one, three;
    writeGlb(field, {1, "", 1}, one);
    writeGlb(field, {1, "", 3}, three);
    ASSERT_GT(one.bytes.size(), 8u << 20);
    EXPECT_TRUE(one.bytes == three.bytes);
    const ReadMesh back = readGlb(one.bytes);
    EXPECT_EQ(back.vertices.size(), 700u * 300u);
    EXPECT_EQ(back.vertices.back(), (std::array<float, 3>{699, field.heightFloat(699, 299), 299}));
    write(path("bands.glb"), one.bytes);
    const ValidatorVerdict verdict = validateGlbFile(path("bands.glb"));
    EXPECT_TRUE(verdict.clean()) << describe(verdict);
}

// The PLY grid comes in bands too: read back whole, every face in order.
TEST(MeshFormatBands, APlyOfManyBandsReadsBackWhole)
{
    const HeightField field = random16(700, 300);
    StringSink sink;
    writePly(field, "bands.png", sink);
    const ReadMesh back = readPly(sink.bytes);
    ASSERT_EQ(back.vertices.size(), 700u * 300u);
    ASSERT_EQ(back.triangles.size(), 2u * 699u * 299u);
    EXPECT_EQ(back.vertices[700 * 150 + 350],
              (std::array<float, 3>{350, 150, field.heightFloat(350, 150)}));
    EXPECT_EQ(back.triangles.back(),
              (std::array<std::uint32_t, 3>{700 * 299 - 1, 700 * 300 - 1, 700 * 300 - 2}));
}

} // namespace

namespace {

// A closed solid sized in millimetres, as the exporters build it, goes into
// the GLB in metres and passes the validator.
TEST_F(ScratchFolder, ASolidInMillimetresIsAValidGlbInMetres)
{
    const HeightField field = random16(9, 6);
    ModelRequest request;
    request.size.width = 80;
    request.solid = true;
    const TriangleMesh solid = buildModel(field, request);
    writeGlbFile(solid, {}, {0.001, "solid"}, path("solid.glb"));
    const ReadMesh back = readGlb(read(path("solid.glb")));
    EXPECT_EQ(back.vertices.size(), solid.vertices.size());
    EXPECT_NEAR(back.document["accessors"][0]["max"][0].get<double>(), 0.08, 1e-8);
    const ValidatorVerdict verdict = validateGlbFile(path("solid.glb"));
    EXPECT_TRUE(verdict.clean()) << describe(verdict);
}

} // namespace

namespace {

class SolidGlb : public ScratchFolder, public testing::WithParamInterface<MeshKind> {
protected:
    ReadMesh exported(bool solid)
    {
        MeshFileRequest request;
        request.format = ExportFormat::Glb;
        request.mesh.kind = GetParam();
        request.solid.solid = solid;
        request.solid.size = 80;
        GridTables tables;
        const std::string file = path(solid ? "solid.glb" : "open.glb");
        exportMeshFile(request, random16(9, 6), file, {}, tables);
        const ValidatorVerdict verdict = validateGlbFile(file);
        EXPECT_TRUE(verdict.clean()) << describe(verdict);
        return readGlb(read(file));
    }
};

// Walls, rim and corners do not share vertices across an edge: each wall's
// normals are horizontal and square to it, the bottom's straight down, and
// the top's those of the same surface without the walls.
TEST_P(SolidGlb, HasFlatWallsAndSharpEdges)
{
    const ReadMesh open = exported(false), solid = exported(true);
    ASSERT_GT(solid.vertices.size(), open.vertices.size());
    std::size_t walls = 0;
    for (const auto &t : solid.triangles) {
        Vec n = facetCross(solid, t);
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double &k : n)
            k /= length;
        for (const std::uint32_t i : t) {
            const auto &normal = solid.normals[i];
            if (std::abs(n[1]) < 1e-9) { // a wall: along X or along Z
                ++walls;
                EXPECT_EQ(normal[1], 0) << "vertex " << i;
                EXPECT_TRUE(std::abs(n[0]) == 1 || std::abs(n[2]) == 1);
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(normal[std::size_t(k)], n[std::size_t(k)], 1e-6) << "vertex " << i;
            } else if (n[1] < 0) {
                EXPECT_EQ(normal, (std::array<float, 3>{0, -1, 0})) << "vertex " << i;
            } else {
                ASSERT_LT(i, open.normals.size());
                EXPECT_EQ(normal, open.normals[i]) << "vertex " << i;
                EXPECT_EQ(solid.vertices[i], open.vertices[i]) << "vertex " << i;
            }
        }
    }
    EXPECT_GT(walls, 0u);
}

INSTANTIATE_TEST_SUITE_P(Meshes, SolidGlb, testing::Values(MeshKind::Grid, MeshKind::Adaptive),
                         [](const testing::TestParamInfo<MeshKind> &info) {
                             return info.param == MeshKind::Grid ? "grid" : "adaptive";
                         });

} // namespace
