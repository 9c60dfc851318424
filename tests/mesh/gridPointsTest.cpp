// Grid point table positions and colours, the strip's vertex view, the axis
// label positions and the per-row progress.
#include "surface/depthMesh.h"
#include "viewer/axisLabels.h"

#include <gtest/gtest.h>

namespace {

// A map of one height, so that a test can change single samples or look at positions alone.
HeightField filled(int width, int height, std::uint8_t h)
{
    return HeightField{width, height, std::vector<std::uint8_t>(std::size_t(width) * height, h)};
}

// Returns a reference into the table, so the table has to outlive the result.
const GridPoint &at(const std::vector<GridPoint> &table, int width, int col, int row)
{
    return table[std::size_t(row) * width + col];
}

TEST(GridPoints, WideMapIsScaledByItsWidth)
{
    HeightField map = filled(200, 100, 0);
    // One white sample in a black map, at column 150 of row 37, shows up any mix-up of rows and
    // columns.
    map.heights[std::size_t(37) * 200 + 150] = 255;
    const auto table = buildGridPoints(map, 128);
    ASSERT_EQ(table.size(), 200u * 100u);
    EXPECT_FLOAT_EQ(at(table, 200, 0, 0).x, -0.5f);
    // Half the side is subtracted, then the longer side divides: (199 - 100) / 200 = 0.495 across
    // and (99 - 50) / 200 = 0.245 down. The last point therefore stops one step short of +0.5.
    EXPECT_FLOAT_EQ(at(table, 200, 199, 0).x, 0.495f);
    EXPECT_FLOAT_EQ(at(table, 200, 0, 0).z, -0.25f);
    EXPECT_FLOAT_EQ(at(table, 200, 0, 99).z, 0.245f);
    const GridPoint &white = at(table, 200, 150, 37);
    EXPECT_FLOAT_EQ(white.x, 0.25f);
    // 255 * (128 / 256) / 200 = 0.6375: the height is divided by the same longer side as x and z.
    EXPECT_FLOAT_EQ(white.y, 0.6375f);
    EXPECT_FLOAT_EQ(white.z, (37 - 50) / 200.0f);
    EXPECT_EQ(at(table, 200, 149, 37).y, 0.0f);

    const AxisLabelPositions labels = axisLabelPositions(200, 100, 128);
    // The x label stands 0.2 beyond the map's half width of 0.5, and the z label 0.2 beyond its
    // half depth of 0.25.
    EXPECT_DOUBLE_EQ(labels.x, 0.7);
    EXPECT_DOUBLE_EQ(labels.z, 0.45);
    EXPECT_DOUBLE_EQ(labels.y, 0.69);
}

TEST(GridPoints, TallMapIsScaledByItsHeight)
{
    const auto table = buildGridPoints(filled(3, 8, 0), 128);
    EXPECT_FLOAT_EQ(at(table, 3, 0, 0).z, -0.5f);
    // The longer side is now the height, 8: (7 - 4) / 8 = 0.375.
    EXPECT_FLOAT_EQ(at(table, 3, 0, 7).z, 0.375f);
    // real halves: W / 2 = 1.5
    EXPECT_FLOAT_EQ(at(table, 3, 0, 0).x, -1.5f / 8);
    EXPECT_FLOAT_EQ(at(table, 3, 2, 0).x, 0.5f / 8);
}

TEST(GridPoints, HeightFactorScalesYButNotTheGrey)
{
    // At position 128 a height of 200 gives 200 * 0.5 / 4 = 25, and at 0 the surface is flat,
    // while the grey stays 200 / 255 throughout.
    for (int position : {0, 1, 128, 256}) {
        const auto table = buildGridPoints(filled(4, 4, 200), position);
        const double expected = 200 * (position / 256.0) / 4;
        for (const GridPoint &p : table) {
            ASSERT_FLOAT_EQ(p.y, float(expected)) << position;
            ASSERT_FLOAT_EQ(p.colour().r, 200 / 255.0f);
        }
    }
}

TEST(GridPoints, ColoursAreGreyLevelsWithFullAlpha)
{
    HeightField map{3, 1, {0, 128, 255}};
    const auto table = buildGridPoints(map, 128);
    const Rgba black = table[0].colour();
    const Rgba mid = table[1].colour();
    const Rgba white = table[2].colour();
    // Black and white are compared exactly, since 0 / 255 and 255 / 255 have no rounding; the
    // middle grey does.
    EXPECT_EQ(black.r, 0.0f);
    EXPECT_EQ(black.g, 0.0f);
    EXPECT_EQ(black.b, 0.0f);
    EXPECT_EQ(black.a, 1.0f);
    EXPECT_EQ(white.r, 1.0f);
    EXPECT_EQ(white.g, 1.0f);
    EXPECT_EQ(white.b, 1.0f);
    EXPECT_EQ(white.a, 1.0f);
    EXPECT_FLOAT_EQ(mid.g, 128 / 255.0f);
}

TEST(GridPoints, StripVerticesCopyTheirGridPoint)
{
    HeightField map{2, 2, {10, 20, 30, 40}};
    const DepthMesh mesh = convertDepthMap(map, 256);
    ASSERT_EQ(mesh.vertexCount(), 4u);
    // strip 0, 2, 1, 3
    const StripVertex v = mesh.vertex(1);
    // Vertex 1 is grid point 2, at column 0 of row 1: x = (0 - 1) / 2, z = (1 - 1) / 2 and, at
    // full height, y = 30 / 2.
    EXPECT_FLOAT_EQ(v.position.x, -0.5f);
    EXPECT_FLOAT_EQ(v.position.z, 0.0f);
    EXPECT_FLOAT_EQ(v.position.y, 30 / 2.0f);
    EXPECT_FLOAT_EQ(v.colour.r, 30 / 255.0f);
    EXPECT_EQ(v.colour.a, 1.0f);
    EXPECT_EQ(v.normal.x, 0.0f);
    EXPECT_EQ(v.normal.y, 0.0f);
    EXPECT_EQ(v.normal.z, 0.0f);
    EXPECT_EQ(v.texCoord.x, 0.0f);
    EXPECT_EQ(v.texCoord.y, 0.0f);
    EXPECT_FLOAT_EQ(mesh.vertex(3).colour.b, 40 / 255.0f);
}

TEST(GridPoints, EmptyMapGivesAnEmptyMesh)
{
    const DepthMesh mesh = convertDepthMap(HeightField{}, 128);
    EXPECT_TRUE(mesh.points.empty());
    EXPECT_TRUE(mesh.empty());
}

TEST(GridPoints, ProgressIsReportedOncePerRowFromZeroToHundred)
{
    std::vector<int> seen;
    convertDepthMap(filled(3, 5, 1), 128, [&](int percent) { seen.push_back(percent); });
    // The percentage is the row over the last row's index: 5 rows step by 100 / 4.
    EXPECT_EQ(seen, (std::vector<int>{0, 25, 50, 75, 100}));

    seen.clear();
    convertDepthMap(filled(3, 4, 1), 128, [&](int percent) { seen.push_back(percent); });
    // 100 / 3 and 200 / 3 are cut down to 33 and 66, not rounded.
    EXPECT_EQ(seen, (std::vector<int>{0, 33, 66, 100}));

    seen.clear();
    convertDepthMap(filled(6, 1, 1), 128, [&](int percent) { seen.push_back(percent); });
    // A single row would make that divisor 0; it reports 100 at once instead.
    EXPECT_EQ(seen, std::vector<int>{100});
}

} // namespace
