/*
 * Checks how a grid of pixels becomes numbered vertices and triangles, and how a delimited text is
 * split into fields. Triangles come from one walk over the cells, and the face table filled from a
 * map must hold the same numbers whether it is read entry by entry or through its own walk. Vertex
 * numbers in faces start at 1, while positions in the tables start at 0. The tables can be
 * refilled without being cleared first, and their two parts can be emptied separately.
 */
#include "stl/gridTables.h"
#include "exportFixtures.h"
#include "output/gridWalk.h"
#include "output/splitDelimited.h"

#include <gtest/gtest.h>

#include <array>

using Triangle = std::array<std::int64_t, 3>;

// The expected triangles hold vertex numbers counted from 1, row by row.
struct FaceWalkCase {
    int width, height;
    std::vector<Triangle> triangles;
};

inline void PrintTo(const FaceWalkCase &c, std::ostream *os) { *os << c.width << 'x' << c.height; }

class FaceWalk : public testing::TestWithParam<FaceWalkCase> {};

TEST_P(FaceWalk, YieldsTheCellTrianglesInOrder)
{
    const auto &[width, height, expected] = GetParam();
    std::vector<Triangle> walked;
    forEachTriangle(width, height, [&](std::int64_t a, std::int64_t b, std::int64_t c) {
        walked.push_back({a, b, c});
    });
    EXPECT_EQ(walked, expected);

    // The face index table holds the same numbers, as entries and through its walk.
    GridTables tables;
    // Faces depend on the size of the grid alone, so a flat map of zeros is enough.
    FillGridTables(tables, makeMap(width, height));
    ASSERT_EQ(tables.faces.size(), 3 * expected.size());
    std::vector<Triangle> fromEntries, fromWalk;
    // Three consecutive entries form one triangle; the size was asserted above to be three times
    // the expected count, so i + 2 stays in range.
    for (std::size_t i = 0; i < tables.faces.size(); i += 3)
        fromEntries.push_back(
            {tables.faces.entry(i), tables.faces.entry(i + 1), tables.faces.entry(i + 2)});
    tables.faces.walk([](int) {},
                      [&](std::int64_t a, std::int64_t b, std::int64_t c) {
                          fromWalk.push_back({a, b, c});
                      });
    EXPECT_EQ(fromEntries, expected);
    EXPECT_EQ(fromWalk, expected);
}

// In the 3 x 2 grid the rows are 1 2 3 and 4 5 6. The first cell gives 1 2 4 and 2 5 4, the second
// 2 3 5 and 3 6 5. A single row or column has vertices but no cells.
INSTANTIATE_TEST_SUITE_P(
    Grids, FaceWalk,
    testing::Values(FaceWalkCase{2, 2, {{1, 2, 3}, {2, 4, 3}}},
                    FaceWalkCase{3, 2, {{1, 2, 4}, {2, 5, 4}, {2, 3, 5}, {3, 6, 5}}},
                    FaceWalkCase{2, 3, {{1, 2, 3}, {2, 4, 3}, {3, 4, 5}, {4, 6, 5}}},
                    FaceWalkCase{1, 5, {}}, FaceWalkCase{5, 1, {}}, FaceWalkCase{1, 1, {}}));

// A grid has (width - 1) * (height - 1) cells with two triangles of three corners: 4 x 3 gives 6 *
// 6 = 36 entries.
struct CountCase {
    int width, height;
    std::size_t vertices, faceEntries;
};

inline void PrintTo(const CountCase &c, std::ostream *os) { *os << c.width << 'x' << c.height; }

class TableCounts : public testing::TestWithParam<CountCase> {};

TEST_P(TableCounts, OneVertexPerPixelAndSixEntriesPerCell)
{
    const auto &[width, height, vertices, faceEntries] = GetParam();
    GridTables tables;
    FillGridTables(tables, makeMap(width, height));
    EXPECT_EQ(tables.vertices.size(), vertices);
    EXPECT_EQ(tables.faces.size(), faceEntries);
    EXPECT_EQ(tables.faces.triangleCount(), faceEntries / 3);
    // Every face entry addresses a vertex entry.
    for (std::size_t i = 0; i < tables.faces.size(); ++i) {
        // ASSERT stops at the first bad entry; the 400 x 300 case has 715806 entries that could
        // fail.
        ASSERT_GE(tables.faces.entry(i), 1);
        ASSERT_LE(std::size_t(tables.faces.entry(i)), tables.vertices.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Grids, TableCounts,
                         testing::Values(CountCase{4, 3, 12, 36}, CountCase{1, 7, 7, 0},
                                         CountCase{7, 1, 7, 0},
                                         CountCase{400, 300, 120000, 6 * 399 * 299}));

TEST(VertexTextTable, EntriesAreColumnRowHeightInVertexOrder)
{
    GridTables tables;
    HeightField map = makeMap(13, 8);
    // A pixel's index is row * width + column, so this is column 12 of row 7, the last of the 104
    // entries. Asking for entry 104 must throw.
    map.heights[7 * 13 + 12] = 0;
    map.heights[1] = 255;
    map.heights[13] = 7;
    FillGridTables(tables, std::move(map));
    EXPECT_EQ(tables.vertices.entry(0), "0 0 0");
    EXPECT_EQ(tables.vertices.entry(1), "1 0 255");
    EXPECT_EQ(tables.vertices.entry(13), "0 1 7");
    EXPECT_EQ(tables.vertices.entry(7 * 13 + 12), "12 7 0");
    EXPECT_THROW(tables.vertices.entry(13 * 8), std::out_of_range);
    // Entry 5 is the last corner of the first cell's second triangle, its bottom-left: vertex 14,
    // the first one of row 1.
    EXPECT_EQ(tables.faces.text(5), "14");
}

TEST(GridTables, RefillingReplacesAndClearingEmpties)
{
    GridTables tables;
    FillGridTables(tables, makeMap(4, 3));
    // The second map is smaller, so entries kept from the 4 x 3 map would show in the sizes.
    FillGridTables(tables, map2x2());
    EXPECT_EQ(tables.vertices.size(), 4u);
    EXPECT_EQ(tables.vertices.entry(3), "1 1 40");
    EXPECT_EQ(tables.faces.size(), 6u);

    tables.vertices.clear();
    EXPECT_TRUE(tables.vertices.empty());
    EXPECT_EQ(tables.faces.size(), 6u);
    tables.clear();
    EXPECT_TRUE(tables.faces.empty());
}

struct SplitCase {
    char delimiter;
    std::string text;
    std::vector<std::string> fields;
};

inline void PrintTo(const SplitCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class SplitDelimitedFields : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitDelimitedFields, EmptiesTheTargetThenAppendsEachField)
{
    // The list starts with two strings, so a split that appends without emptying it first would
    // fail, above all for the empty text.
    std::vector<std::string> target{"left", "over"};
    SplitDelimited(GetParam().delimiter, GetParam().text, &target);
    EXPECT_EQ(target, GetParam().fields);
}

// With a blank as delimiter, leading and repeated blanks give no empty fields. With a comma, empty
// fields are kept, also after a final comma, and the blank after a comma is not part of the field.
INSTANTIATE_TEST_SUITE_P(Texts, SplitDelimitedFields,
                         testing::Values(SplitCase{' ', "12 7 0", {"12", "7", "0"}},
                                         SplitCase{' ', "4095 4095 255", {"4095", "4095", "255"}},
                                         SplitCase{' ', "  1  2", {"1", "2"}},
                                         SplitCase{',', "a, b,c", {"a", "b", "c"}},
                                         SplitCase{',', "a,,b", {"a", "", "b"}},
                                         SplitCase{',', "a,", {"a", ""}}, SplitCase{' ', "", {}}));

TEST(SplitDelimitedDeathTest, StopsWithoutATargetList)
{
    // The call runs in a child process, which must die with this message on its error output.
    EXPECT_DEATH(SplitDelimited(' ', "1 2 3", nullptr), "no target list");
}
