/*
 * Checks the OBJ, ASCII STL and binary STL writers at three levels: literal files for a tiny map,
 * line and byte counts for several grid shapes, and full comparison with simple renderings on
 * rough maps. Small helpers run a writer into a string sink. OBJ is written straight from the
 * height field, while both STL formats need grid tables filled from it first. A last test follows
 * the progress values that each writer reports.
 */
#include "exportFixtures.h"
#include "obj/objWriter.h"
#include "output/facetNormal.h"
#include "output/gridWalk.h"
#include "stl/gridTables.h"
#include "stl/stlAsciiWriter.h"
#include "stl/stlBinaryWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

std::string objOf(const HeightField &map)
{
    StringSink sink;
    writeObj(map, sink);
    return sink.bytes;
}

std::string asciiOf(const HeightField &map, const std::string &name = "/maps/relief.stl")
{
    GridTables tables;
    FillGridTables(tables, map);
    StringSink sink;
    writeStlAscii(tables, name, sink);
    return sink.bytes;
}

std::string binaryOf(const HeightField &map)
{
    GridTables tables;
    FillGridTables(tables, map);
    StringSink sink;
    writeStlBinary(tables, sink);
    return sink.bytes;
}

// Copies each float's bytes in the host's order, so the expected files match a little-endian
// layout only on a little-endian host.
void appendFloats(std::string &bytes, std::initializer_list<float> values)
{
    for (float v : values)
        bytes.append(reinterpret_cast<const char *>(&v), 4);
}

// Counts matches that do not overlap, since the search resumes after each one. The piece must not
// be empty, or the position would never advance.
std::size_t countOf(const std::string &text, const std::string &piece)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

} // namespace

// The 10 20 / 30 40 map is one plane, z = 10 + 10x + 20y: both facets have
// the normal (-10, -20, 1) / sqrt(501).
TEST(Writers, TwoByTwoFilesByteForByte)
{
    EXPECT_EQ(objOf(map2x2()),
              crlfLines({"v 0 0 10", "v 1 0 20", "v 0 1 30", "v 1 1 40", "f 1 2 3", "f 2 4 3"}));

    EXPECT_EQ(
        asciiOf(map2x2()),
        crlfLines({"solid /maps/relief.stl", "", "facet normal -0.44676706 -0.8935341 0.044676706",
                   "  outer loop", "    vertex 0 0 10", "    vertex 1 0 20", "    vertex 0 1 30",
                   "  endloop", "endfacet", "facet normal -0.44676706 -0.8935341 0.044676706",
                   "  outer loop", "    vertex 1 0 20", "    vertex 1 1 40", "    vertex 0 1 30",
                   "  endloop", "endfacet", "", "endsolid /maps/relief.stl"}));

    std::string binary(80, 'a');
    // The explicit length keeps the three zero bytes; as a plain C string the count would end
    // after its first byte.
    binary.append("\x02\x00\x00\x00", 4);
    const std::string normal("\xa7\xbe\xe4\xbe\xa7\xbe\x64\xbf\xec\xfe\x36\x3d", 12);
    binary += normal;
    appendFloats(binary, {0, 0, 10, 1, 0, 20, 0, 1, 30});
    binary.append(2, '\0');
    binary += normal;
    appendFloats(binary, {1, 0, 20, 1, 1, 40, 0, 1, 30});
    binary.append(2, '\0');
    // 80 bytes of header, 4 of count and two facets of 50 bytes each: 80 + 4 + 100 = 184.
    ASSERT_EQ(binary.size(), 184u);
    EXPECT_EQ(binaryOf(map2x2()), binary);
}

TEST(Writers, FlatFacetsHaveTheNormalUp)
{
    const std::string ascii = asciiOf(makeMap(3, 3, std::vector<std::uint8_t>(9, 77)));
    // A 3 x 3 map has 2 x 2 cells of two facets each, hence 8.
    EXPECT_EQ(countOf(ascii, "facet normal 0 0 1\r\n"), 8u);
    const std::string binary = binaryOf(makeMap(2, 2, {5, 5, 5, 5}));
    std::string up;
    appendFloats(up, {0, 0, 1});
    // Facet records start at byte 84 and open with the 12 bytes of the normal; the second record
    // follows 50 bytes later, at 134.
    EXPECT_EQ(binary.substr(84, 12), up);
    EXPECT_EQ(binary.substr(134, 12), up);
}

struct SizeCase {
    int width, height;
};

inline void PrintTo(const SizeCase &c, std::ostream *os) { *os << c.width << 'x' << c.height; }

class WriterSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(WriterSizes, CountsFollowTheGrid)
{
    const auto [width, height] = GetParam();
    const HeightField map = roughMap(width, height);
    // A 4 x 3 grid has 12 vertices and 2 * 3 * 2 = 12 facets. A grid one sample wide or high still
    // has vertices but no facets.
    const std::size_t vertices = std::size_t(width) * height;
    const std::size_t facets =
        width > 1 && height > 1 ? 2 * std::size_t(width - 1) * (height - 1) : 0;

    const std::string obj = objOf(map);
    EXPECT_EQ(countOf(obj, "\r\n"), vertices + facets);
    // The first vertex line has no line break before it, so the search misses it and the rfind
    // test adds it back. Facet lines come after the vertices and need no such correction.
    EXPECT_EQ(countOf(obj, "\nv ") + (obj.rfind("v ", 0) == 0), vertices);
    EXPECT_EQ(countOf(obj, "\nf "), facets);

    const std::string ascii = asciiOf(map, "/m/x.stl");
    // Four lines are fixed: the solid line, two blank ones and the endsolid line. Each facet adds
    // seven: its normal, the loop's start and end, three vertices and endfacet.
    EXPECT_EQ(countOf(ascii, "\r\n"), 4 + 7 * facets);
    EXPECT_EQ(countOf(ascii, "facet normal "), facets);
    EXPECT_EQ(ascii.substr(0, 16), "solid /m/x.stl\r\n");
    EXPECT_TRUE(ascii.ends_with("\r\n\r\nendsolid /m/x.stl\r\n"));

    const std::string binary = binaryOf(map);
    // Must hold before the count is read: a shorter file would make the memcpy below run past the
    // end.
    ASSERT_EQ(binary.size(), 84 + 50 * facets);
    std::uint32_t count;
    std::memcpy(&count, binary.data() + 80, 4);
    EXPECT_EQ(count, facets);
    EXPECT_EQ(binary.substr(0, 80), std::string(80, 'a'));
}

INSTANTIATE_TEST_SUITE_P(Grids, WriterSizes,
                         testing::Values(SizeCase{4, 3}, SizeCase{1, 9}, SizeCase{9, 1},
                                         SizeCase{1, 1}, SizeCase{400, 300}));

TEST(Writers, FourByThreeBinaryIs684Bytes)
{
    // 84 + 50 * 12 = 684; the map one sample wide below leaves only the 84 bytes before the
    // facets.
    EXPECT_EQ(binaryOf(makeMap(4, 3)).size(), 684u);
    EXPECT_EQ(binaryOf(makeMap(1, 5)).size(), 84u);
}

// Straightforward renderings of the three formats, one string per line,
// against which the streaming writers are checked on rough maps large
// enough to cross their buffer several times.
namespace reference {

std::string vertexText(const HeightField &m, std::int64_t n)
{
    // Vertex numbers start at 1 and run along the rows. On a map 4 wide, number 6 gives column 5 %
    // 4 = 1 and row 5 / 4 = 1.
    const int c = int((n - 1) % m.width), r = int((n - 1) / m.width);
    return std::to_string(c) + " " + std::to_string(r) + " " + std::to_string(m.at(c, r));
}

// Turns the three vertex numbers back into grid positions and heights. The corners are passed on
// in the order given, because swapping two would flip the normal.
Normal normalOf(const HeightField &m, std::int64_t a, std::int64_t b, std::int64_t c)
{
    double p[3][3];
    std::int64_t corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        const int col = int((corners[k] - 1) % m.width), row = int((corners[k] - 1) / m.width);
        p[k][0] = col, p[k][1] = row, p[k][2] = m.at(col, row);
    }
    return facetNormal(p[0], p[1], p[2]);
}

std::string obj(const HeightField &m)
{
    std::string s;
    for (std::int64_t n = 1; n <= std::int64_t(m.width) * m.height; ++n)
        s += "v " + vertexText(m, n) + "\r\n";
    // The order of facets and corners is taken from forEachTriangle as given; the 2 x 2 files
    // above spell that order out by hand.
    forEachTriangle(m.width, m.height, [&](std::int64_t a, std::int64_t b, std::int64_t c) {
        s += "f " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\r\n";
    });
    return s;
}

std::string ascii(const HeightField &m, const std::string &name)
{
    std::string s = "solid " + name + "\r\n\r\n";
    forEachTriangle(m.width, m.height, [&](std::int64_t a, std::int64_t b, std::int64_t c) {
        const Normal n = normalOf(m, a, b, c);
        s +=
            "facet normal " + floatText(n.x) + " " + floatText(n.y) + " " + floatText(n.z) + "\r\n";
        s += "  outer loop\r\n";
        for (std::int64_t v : {a, b, c})
            s += "    vertex " + vertexText(m, v) + "\r\n";
        s += "  endloop\r\nendfacet\r\n";
    });
    return s + "\r\nendsolid " + name + "\r\n";
}

std::string binary(const HeightField &m)
{
    std::string s(80, 'a');
    std::uint32_t count = 0;
    // The count stands before the facets in the file, so the grid is walked once to count them and
    // again to write them.
    forEachTriangle(m.width, m.height, [&](std::int64_t, std::int64_t, std::int64_t) { ++count; });
    s.append(reinterpret_cast<const char *>(&count), 4);
    forEachTriangle(m.width, m.height, [&](std::int64_t a, std::int64_t b, std::int64_t c) {
        const Normal n = normalOf(m, a, b, c);
        appendFloats(s, {n.x, n.y, n.z});
        for (std::int64_t v : {a, b, c}) {
            const int col = int((v - 1) % m.width), row = int((v - 1) / m.width);
            appendFloats(s, {float(col), float(row), float(m.at(col, row))});
        }
        // Twelve floats make 48 bytes; these two zero bytes bring the record to 50.
        s.append(2, '\0');
    });
    return s;
}

} // namespace reference

class WritersOnRoughMaps : public testing::TestWithParam<SizeCase> {};

TEST_P(WritersOnRoughMaps, MatchAPlainRendering)
{
    const auto [width, height] = GetParam();
    // The third argument differs between transposed sizes: 3 x 2 gives 95 and 2 x 3 gives 65.
    const HeightField map = roughMap(width, height, unsigned(width * 31 + height));
    // Compared inside EXPECT_TRUE, so a mismatch does not print both files, which run to megabytes
    // on the largest map.
    EXPECT_TRUE(objOf(map) == reference::obj(map));
    EXPECT_TRUE(asciiOf(map, "/tmp/rough.stl") == reference::ascii(map, "/tmp/rough.stl"));
    EXPECT_TRUE(binaryOf(map) == reference::binary(map));
}

// 700 x 300 crosses the 4 MiB buffer in every format.
INSTANTIATE_TEST_SUITE_P(Grids, WritersOnRoughMaps,
                         testing::Values(SizeCase{3, 2}, SizeCase{2, 3}, SizeCase{97, 61},
                                         SizeCase{700, 300}));

TEST(Writers, ReportProgressUpToTheEnd)
{
    const HeightField map = roughMap(20, 10);
    GridTables tables;
    FillGridTables(tables, map);
    CountingSink sink;
    for (int format = 0; format < 3; ++format) {
        // A fresh list for each format; the sink is shared, but nothing it holds is checked here.
        std::vector<double> seen;
        auto progress = [&](double f) { seen.push_back(f); };
        if (format == 0)
            writeObj(map, sink, progress);
        else if (format == 1)
            writeStlAscii(tables, "x", sink, progress);
        else
            writeStlBinary(tables, sink, progress);
        // Stops the test when nothing was reported, since front and back of an empty vector are
        // undefined. Repeated values pass the sorted check, falling ones do not.
        ASSERT_FALSE(seen.empty());
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << format;
        EXPECT_GT(seen.front(), 0.0);
        EXPECT_DOUBLE_EQ(seen.back(), 1.0);
    }
}
