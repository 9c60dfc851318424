// Closed solids as written to files, read back by independent parsers
// (tests/support/meshFileReader.h) and checked for what a slicer needs: closed, outward, no
// degenerate facet or duplicate vertex, the size asked for.
#include "solid/gridMeshSource.h"
#include "solid/gridStlStream.h"
#include "solid/modelExport.h"
#include "solid/solidBuilder.h"
#include "stl/meshStlBinaryWriter.h"
#include "tests/support/meshFileReader.h"
#include "tests/support/scratchFolder.h"
#include "tests/support/solidFacts.h"
#include "threemf/threeMfWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace {

HeightField byteMap(int width, int height, std::vector<std::uint8_t> heights)
{
    return HeightField{width, height, std::move(heights)};
}

// Rough 8-bit heights with the top of the scale somewhere inside.
HeightField randomMap(int width, int height, unsigned seed)
{
    std::vector<std::uint8_t> heights(std::size_t(width) * std::size_t(height));
    // A linear congruential generator modulo 2^32: unsigned overflow wraps by definition, so a
    // seed gives the same map on every platform. The top byte is taken because the low bits of
    // such a generator repeat after short periods.
    std::uint32_t x = seed;
    for (auto &h : heights) {
        x = x * 1664525u + 1013904223u;
        h = std::uint8_t(x >> 24);
    }
    // Makes the maximum certain: whatever the seed, highest() is 255, and a map printed 15 high
    // reaches exactly 15.
    heights[heights.size() / 2] = 255;
    return byteMap(width, height, std::move(heights));
}

// 0 everywhere but a full-height last column: the right wall is a cliff.
HeightField cliffMap()
{
    // The 30 zeros below are these 6 columns times 5 rows. The tests count the scale as 255 for
    // this depth too, so a sample of 65535 has to come out of heightAt as 255.
    HeightField field{6, 5, {}};
    field.depth = SampleDepth::U16;
    field.wide.assign(30, 0);
    for (int r = 0; r < 5; ++r)
        field.wide[field.index(5, r)] = 65535;
    return field;
}

// Float samples below and above 0; --height puts the lowest at 0.
HeightField floatMap()
{
    HeightField field{7, 4, {}};
    field.depth = SampleDepth::F32;
    // The values stay between -43 and 37, so the map crosses 0 and its lowest sample is not its
    // first.
    for (int i = 0; i < 28; ++i)
        field.real.push_back(float(std::sin(i * 0.7) * 40.0 - 3.0));
    return field;
}

// Starts from minus infinity so that a map wholly below 0 still gives its own maximum. A NaN
// sample is passed over, since std::max keeps its first argument when the comparison is false.
double highest(const HeightField &field)
{
    double top = -INFINITY;
    for (int r = 0; r < field.height; ++r)
        for (int c = 0; c < field.width; ++c)
            top = std::max(top, field.heightAt(c, r));
    return top;
}
// The mirror of highest(). Together they give the range that a float map is stretched over when a
// height is asked for.
double lowest(const HeightField &field)
{
    double low = INFINITY;
    for (int r = 0; r < field.height; ++r)
        for (int c = 0; c < field.width; ++c)
            low = std::min(low, field.heightAt(c, r));
    return low;
}

// make is a plain function pointer, so each test builds its own map when it runs. name becomes
// part of a GoogleTest name and may hold only letters, digits and underscores.
struct MapCase {
    const char *name;
    HeightField (*make)();
};

// The maps vary in shape and in sample depth. The constant one never reaches the top of its scale:
// asked for 15, its samples of 100 end at 15 * 100 / 255, about 5.88.
const MapCase kMaps[] = {
    {"constant", [] { return byteMap(5, 4, std::vector<std::uint8_t>(20, 100)); }},
    {"two",
     [] {
         // One cell, the smallest map that has any: all four samples are corners of the border.
         return byteMap(2, 2, {0, 255, 30, 40});
     }},
    {"threeBySeven", [] { return randomMap(3, 7, 5); }},
    {"cliff", cliffMap},
    {"random", [] { return randomMap(17, 11, 9); }},
    {"float", floatMap},
};

// These names choose the branch in formatOf and readBack and also go into the test names. A new
// one needs a branch in both functions, because whatever they do not match is handled as 3MF.
const char *const kFormats[] = {"stl-binary", "stl", "obj", "3mf"};

ModelFormat formatOf(const std::string &name)
{
    if (name == "stl-binary")
        return ModelFormat::StlBinary;
    if (name == "stl")
        return ModelFormat::StlAscii;
    if (name == "obj")
        return ModelFormat::Obj;
    return ModelFormat::ThreeMf;
}

// The 3MF reader opens the file itself and takes the path; the others parse the bytes already
// read.
ReadMesh readBack(const std::string &format, const std::string &path, const std::string &bytes)
{
    if (format == "stl-binary")
        return readStlBinary(bytes);
    if (format == "stl")
        return readStlAscii(bytes);
    if (format == "obj")
        return readObj(bytes);
    return readThreeMf(path);
}

using SolidCase = std::tuple<bool, const char *, MapCase, bool>;

// ScratchFolder is already the fixture, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class WrittenSolid : public ScratchFolder, public testing::WithParamInterface<SolidCase> {};

} // namespace

TEST_P(WrittenSolid, IsClosedOutwardAndOfTheSizeAsked)
{
    const auto &[adaptive, formatName, map, northUp] = GetParam();
    const std::string format = formatName;
    const HeightField field = map.make();
    // The request holds only a pointer to these options, so they are declared here to outlive both
    // writeModelFile and buildModel.
    const AdaptiveOptions adaptiveOptions{1.0, 1, {}};
    ModelRequest request;
    // Width 120, height 15, base 2: the checks below expect x from 0 to 120 and z from -2 up to at
    // most 15.
    request.size = {120, 15, 2, northUp};
    request.solid = true;
    request.adaptive = adaptive ? &adaptiveOptions : nullptr;
    const std::string path = this->path("model");
    writeModelFile(formatOf(format), field, request, path);
    const ReadMesh mesh = readBack(format, path, read(path));
    const SolidFacts facts = solidFacts(mesh);

    EXPECT_GT(mesh.triangles.size(), 0u);
    // The two edge counts catch different damage. A hole leaves an edge with one facet, which the
    // undirected count sees. A flipped facet keeps two facets on each edge but runs along it the
    // same way as its neighbour, which only the directed count sees.
    EXPECT_EQ(facts.undirectedEdgesNotTwice, 0u);
    EXPECT_EQ(facts.directedEdgesNotOnce, 0u);
    EXPECT_EQ(facts.degenerateFacets, 0u);
    EXPECT_EQ(facts.duplicateVertices, 0u);
    // Consistent edges would also pass for a solid turned inside out as a whole; its volume would
    // be negative.
    EXPECT_GT(facts.volume, 0);
    // Two independent sums of the same volume: over the whole closed surface, and over the top
    // facets alone. Walls or a bottom in the wrong place would pull them apart. The absolute term
    // keeps the bound usable for a small volume.
    EXPECT_NEAR(facts.volume, facts.prismSum, 1e-9 * facts.volume + 1e-6);

    // Samples are corners, not cells, so 17 columns span 16 gaps: a pitch of 120 / 16 = 7.5, and
    // 11 rows make a depth of 10 * 7.5 = 75.
    const double pitch = 120.0 / (field.width - 1);
    const double depth = pitch * (field.height - 1);
    // A float map is stretched so that its highest sample lands on 15. The integer depths are
    // scaled by the full 255 instead, whether or not a sample reaches it.
    const double top = field.depth == SampleDepth::F32 ? 15 : 15 * highest(field) / 255;
    const double tolerance = 1e-5 * 120;
    EXPECT_NEAR(facts.low[0], 0, tolerance);
    EXPECT_NEAR(facts.high[0], 120, tolerance);
    EXPECT_NEAR(facts.low[1], 0, tolerance);
    EXPECT_NEAR(facts.high[1], depth, tolerance);
    EXPECT_NEAR(facts.low[2], -2, tolerance);
    EXPECT_NEAR(facts.high[2], top, tolerance);
    // The top covers the rectangle once, and the closure stays small.
    EXPECT_NEAR(facts.topArea, 120 * depth, 1e-9 * 120 * depth);
    // What is not top is wall and bottom, and it may grow only with the border, not with the area.
    // A 17 by 11 grid has 52 border vertices, so at most 210 closing facets, where a bottom as
    // fine as the top would alone take 320.
    EXPECT_LE(mesh.triangles.size() - facts.topFacets, 4 * facts.borderVertices + 2);

    // Builds the model again in memory. Since the STL readers weld by float bits, equal counts
    // mean that no two vertices merged in writing and none was split in two.
    const TriangleMesh model = buildModel(field, request);
    EXPECT_EQ(mesh.vertices.size(), model.vertices.size());
    EXPECT_EQ(mesh.triangles.size(), model.triangles.size());
    if (format == "3mf") {
        EXPECT_EQ(mesh.unit, 1); // millimetre
    }
}

// Combine's order must match SolidCase: adaptive, format, map, northUp. That makes 2 * 4 * 6 * 2 =
// 96 tests.
INSTANTIATE_TEST_SUITE_P(Table, WrittenSolid,
                         testing::Combine(testing::Bool(), testing::ValuesIn(kFormats),
                                          testing::ValuesIn(kMaps), testing::Bool()),
                         [](const testing::TestParamInfo<SolidCase> &info) {
                             std::string format = std::get<1>(info.param);
                             // GoogleTest does not accept a hyphen in a name, so stl-binary gives
                             // names such as grid_stlbinary_cliff_northUp.
                             std::erase(format, '-');
                             return std::string(std::get<0>(info.param) ? "adaptive_" : "grid_") +
                                    format + "_" + std::get<2>(info.param).name +
                                    (std::get<3>(info.param) ? "_northUp" : "");
                         });

// The streamed grid solid has the indexed solid's facets, corner bits and
// order; its normals come from exact height differences, so they may differ
// from the float-derived ones in the last bit.
TEST(GridStlStream, MatchesTheIndexedSolidCornerForCorner)
{
    for (const HeightField &field : {randomMap(9, 6, 3), cliffMap(), floatMap()})
        for (const PrintSize size :
             {PrintSize{}, PrintSize{120, 15, 3}, PrintSize{120, 15, 3, true}}) {
            const ModelFrame frame = modelFrame(field, size);
            StringSink streamed, indexed;
            writeGridStlBinary(field, frame, true, streamed);
            writeMeshStlBinary(solidOf(gridSurface(field, frame), field, frame), indexed);
            // ASSERT, because the loop reads both strings at the same offsets.
            ASSERT_EQ(streamed.bytes.size(), indexed.bytes.size());
            EXPECT_EQ(streamed.bytes.substr(0, 84), indexed.bytes.substr(0, 84));
            // Binary STL has an 80-byte header and a 4-byte count, then 50 bytes a facet: 12 of
            // normal, 36 of corners, 2 of attributes. The 38 bytes after the normal must match
            // exactly; the normal is compared with a tolerance.
            for (std::size_t at = 84; at < streamed.bytes.size(); at += 50) {
                ASSERT_EQ(streamed.bytes.substr(at + 12, 38), indexed.bytes.substr(at + 12, 38))
                    << "facet " << (at - 84) / 50;
                // Copied out rather than cast, since facets 50 bytes apart do not keep floats
                // aligned.
                float a[3], b[3];
                std::memcpy(a, streamed.bytes.data() + at, 12);
                std::memcpy(b, indexed.bytes.data() + at, 12);
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(a[k], b[k], 1e-6f);
            }
        }
}

TEST(GridStlStream, OfAPixelUnitMapHasTheGridWritersBytesBeforeTheClosure)
{
    const HeightField field = randomMap(9, 6, 3);
    StringSink open, closed;
    writeGridStlBinary(field, ModelFrame{}, false, open);
    writeGridStlBinary(field, ModelFrame{}, true, closed);
    // Only the count differs up to the end of the grid's facets.
    EXPECT_EQ(open.bytes.size(), 84 + 50u * 2 * 8 * 5);
    // 9 by 6 samples make 8 * 5 cells and 80 facets, so the open file has 4000 bytes after its
    // first 84. The closed one must begin its facets with those same bytes, which means walls and
    // bottom come after the whole grid.
    EXPECT_EQ(closed.bytes.substr(84, open.bytes.size() - 84), open.bytes.substr(84));
}

struct FrameCase {
    const char *name;
    HeightField (*make)();
    PrintSize size;
    double pitch, zOfTop, zOfZero; // z of the top of the scale and of height 0
};

// The parameterised tests are registered under Sizes/Frame, so they do not clash with the plain
// TEST(Frame, ...) cases below, which use a different fixture class.
class Frame : public testing::TestWithParam<FrameCase> {};

TEST_P(Frame, PlacesTheScaleWhereAsked)
{
    const FrameCase &c = GetParam();
    const HeightField field = c.make();
    const ModelFrame frame = modelFrame(field, c.size);
    EXPECT_DOUBLE_EQ(frame.pitch, c.pitch);
    // For integer depths the top is 255 even if no sample is that high; for floats it is the
    // highest sample present.
    const double top = field.depth == SampleDepth::F32 ? highest(field) : 255;
    EXPECT_NEAR(frame.z(top), c.zOfTop, 1e-5);
    EXPECT_NEAR(frame.z(0), c.zOfZero, 1e-5);
    // Only a width makes the frame count in millimetres: heightAlone asks for 15 but leaves the
    // width at 0, and stays in pixel units.
    EXPECT_EQ(frame.millimetres, c.size.width > 0);
}

// Five columns over 120 give a pitch of 120 / 4 = 30. With no height asked for, heights grow by
// the same factor, so 255 lands at 7650; with a height of 15 the pitch no longer affects z.
INSTANTIATE_TEST_SUITE_P(
    Sizes, Frame,
    testing::Values(
        FrameCase{"pixelUnits", [] { return randomMap(5, 3, 1); }, {}, 1, 255, 0},
        FrameCase{"sizeScalesHeightsByThePitch",
                  [] { return randomMap(5, 3, 1); },
                  {120},
                  30,
                  255 * 30,
                  0},
        FrameCase{"sizeAndHeight", [] { return randomMap(5, 3, 1); }, {120, 15}, 30, 15, 0},
        FrameCase{"heightAlone", [] { return randomMap(5, 3, 1); }, {0, 15}, 1, 15, 0},
        FrameCase{"wideSamples", cliffMap, {50, 15}, 10, 15, 0},
        // The lowest sample goes to 0, so height 0 lands part of the way up.
        FrameCase{"floatStartsAtItsLowest",
                  floatMap,
                  {60, 10},
                  10,
                  10,
                  10 * -lowest(floatMap()) / (highest(floatMap()) - lowest(floatMap()))}),
    [](const testing::TestParamInfo<FrameCase> &info) { return std::string(info.param.name); });

TEST(Frame, MillimetresOfErrorAreHeightUnitsOfTheScale)
{
    const HeightField field = randomMap(5, 3, 1);
    // 255 units over 15 mm are 17 units a millimetre, so 0.05 mm is 0.85 units. With a width
    // alone, one unit is as tall as the 30 mm pitch, and 0.06 mm is 0.002 units.
    EXPECT_DOUBLE_EQ(modelFrame(field, {120, 15}).heightUnits(0.05), 0.05 * 255 / 15);
    EXPECT_DOUBLE_EQ(modelFrame(field, {120}).heightUnits(0.06), 0.06 / 30);
    // All samples are equal, so the range to stretch over the 5 mm is 0.
    HeightField flat{2, 2, {}};
    flat.depth = SampleDepth::F32;
    flat.real = {4, 4, 4, 4};
    EXPECT_EQ(modelFrame(flat, {10, 5}).heightUnits(0.1), INFINITY); // any bound is met
}

TEST(Frame, RefusesWhatCannotBeMade)
{
    const HeightField field = randomMap(5, 3, 1);
    for (const PrintSize size : {PrintSize{-1}, PrintSize{NAN}, PrintSize{INFINITY},
                                 PrintSize{10, -2}, PrintSize{10, 5, -1}})
        EXPECT_THROW(modelFrame(field, size), std::invalid_argument);
    // A single column has no gap to take the pitch from: the width would be divided by 1 - 1 = 0.
    EXPECT_THROW(modelFrame(byteMap(1, 4, {1, 2, 3, 4}), {10}), std::invalid_argument);
    HeightField holes = floatMap();
    holes.real[3] = NAN;
    EXPECT_THROW(modelFrame(holes, {10, 5}), std::invalid_argument);
    // No size is set here: asking for a solid is enough to have a map with a NaN, a single column
    // or a single row refused.
    ModelRequest solid;
    solid.solid = true;
    EXPECT_THROW(checkedFrame(holes, solid), std::invalid_argument);
    for (const HeightField &narrow : {byteMap(1, 4, {1, 2, 3, 4}), byteMap(3, 1, {1, 2, 3})})
        EXPECT_THROW(checkedFrame(narrow, solid), std::invalid_argument);
}

// A float map going under 0 keeps its walls: the bottom is below its lowest.
TEST(Solid, OfAMapBelowZeroHasItsBottomUnderTheLowestSample)
{
    const HeightField field = floatMap();
    // Without a size the heights are kept as they are, so the lowest sample is not moved to 0 as
    // it is when a height is given.
    const ModelFrame frame = modelFrame(field, {});
    const TriangleMesh solid = solidOf(gridSurface(field, frame), field, frame);
    ReadMesh mesh;
    // Copied straight into the readers' mesh type, so solidFacts judges the solid itself with no
    // file format in between.
    for (const MeshVertex &v : solid.vertices)
        mesh.vertices.push_back({v.x, v.y, v.z});
    for (const MeshTriangle &t : solid.triangles)
        mesh.triangles.push_back({t.a, t.b, t.c});
    const SolidFacts facts = solidFacts(mesh);
    EXPECT_EQ(facts.undirectedEdgesNotTwice + facts.directedEdgesNotOnce + facts.degenerateFacets,
              0u);
    // The lowest sample is about -42.3 and the base used when none is given is 2, so the bottom
    // lies near -44.3. The tolerance allows for vertices stored as floats.
    EXPECT_NEAR(facts.low[2], lowest(field) - 2, 1e-4);
    EXPECT_NEAR(facts.volume, facts.prismSum, 1e-9 * facts.volume);
}

// A top whose border skips a sample would leave a T-junction with the wall.
TEST(Solid, RefusesATopThatDoesNotFollowTheBorder)
{
    const HeightField field = randomMap(3, 2, 1);
    TriangleMesh top;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            top.vertices.push_back({float(c), float(r), field.heightFloat(c, r)});
    // Sample (1, 0) is a vertex, but the top's edge runs from (0, 0) to (2, 0).
    top.triangles = {{0, 2, 3}, {2, 5, 3}, {3, 5, 4}};
    // Row 1 does pass through its middle sample, by way of facet {3, 5, 4}, which is a line seen
    // from above. That leaves the edge from 0 to 2 as the only one that skips a sample.
    EXPECT_THROW(placedSurface(top, field, ModelFrame{}), std::logic_error);
    // Now vertex 1 stands on no sample at all: 7.5 is neither a whole column nor inside the last
    // one, 2.
    top.vertices[1] = {7.5f, 0, 0};
    EXPECT_THROW(placedSurface(top, field, ModelFrame{}), std::logic_error);
}

// A model of several pieces: the same bytes on any thread count, and lib3mf
// reads back every vertex's float bits and every triangle.
TEST(ThreeMf, OfManyPiecesIsTheSameOnAnyThreadCountAndReadsBackExactly)
{
    const HeightField field = randomMap(300, 250, 4);
    ModelRequest request;
    request.size = {97.3, 11.1, 1.7};
    request.solid = true;
    const TriangleMesh model = buildModel(field, request);
    // The top alone has 299 * 249 * 2 = 148902 facets, above the 131072 asked for here. A model
    // small enough for one piece would show nothing about joining pieces in order.
    ASSERT_GT(model.triangles.size(), 2u << 16);
    StringSink one, four;
    writeThreeMf(model, one, {}, 1);
    writeThreeMf(model, four, {}, 4);
    // Not EXPECT_EQ, which would print both packages when they differ.
    EXPECT_TRUE(one.bytes == four.bytes);

    // An array and not a pointer to a literal, because mkstemp writes the chosen name over the
    // X's.
    char name[] = "/tmp/vardelo-threemf-XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    // A short write fails here, before the reader could report a cut-off file as a bad package.
    ASSERT_EQ(::write(fd, one.bytes.data(), one.bytes.size()), ssize_t(one.bytes.size()));
    ::close(fd);
    const ReadMesh back = readThreeMf(name);
    ::unlink(name);
    ASSERT_EQ(back.vertices.size(), model.vertices.size());
    ASSERT_EQ(back.triangles.size(), model.triangles.size());
    EXPECT_EQ(back.unit, 1);
    // Compares 12 bytes, so -0 and 0 count as different. This needs MeshVertex to begin with its
    // three floats, and MeshTriangle with its three indices, without gaps.
    for (std::size_t i = 0; i < model.vertices.size(); ++i)
        ASSERT_EQ(std::memcmp(back.vertices[i].data(), &model.vertices[i], 12), 0) << i;
    for (std::size_t i = 0; i < model.triangles.size(); ++i)
        ASSERT_EQ(std::memcmp(back.triangles[i].data(), &model.triangles[i], 12), 0) << i;
}

// The grid computed a range at a time gives the bytes of the indexed model.
TEST(ThreeMf, OfTheStreamedGridEqualsThatOfTheIndexedModel)
{
    for (const HeightField &field : {randomMap(300, 250, 4), cliffMap(), floatMap()})
        for (const int kind : {0, 1, 2}) {
            const bool solid = kind > 0;
            ModelRequest request;
            request.size = {50, 8, 0, kind == 2};
            request.solid = solid;
            // GridMeshSource takes a finished frame, while buildModel gets only the request, so
            // equal bytes also show that both arrive at the same frame.
            const ModelFrame frame = checkedFrame(field, request);
            StringSink streamed, indexed;
            writeThreeMf(GridMeshSource(field, frame, solid), streamed, {}, 3);
            writeThreeMf(buildModel(field, request), indexed, {}, 3);
            EXPECT_TRUE(streamed.bytes == indexed.bytes) << field.width << " " << solid;
        }
}
