// The serpentine strip: its exact walk over the grid and its length.
#include "depthMesh.h"
#include "serpentineStrip.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

struct StripCase {
    const char *name;
    int width, height;
    std::vector<std::uint32_t> expected;
};

std::vector<std::uint32_t> iota(std::uint32_t count)
{
    std::vector<std::uint32_t> v(count);
    std::iota(v.begin(), v.end(), 0u);
    return v;
}

class StripWalk : public testing::TestWithParam<StripCase> {};

TEST_P(StripWalk, VisitsTheTableEntriesInSerpentineOrder)
{
    const StripCase &c = GetParam();
    EXPECT_EQ(buildSerpentineStrip(c.width, c.height), c.expected);
    EXPECT_EQ(serpentineStripLength(c.width, c.height), std::int64_t(c.expected.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Grids, StripWalk,
    testing::Values(StripCase{"2x2", 2, 2, {0, 2, 1, 3}},
                    StripCase{"3x3", 3, 3, {0, 3, 1, 4, 2, 5, 8, 4, 7, 3, 6}},
                    StripCase{"4x3", 4, 3, {0, 4, 1, 5, 2, 6, 3, 7, 11, 6, 10, 5, 9, 4, 8}},
                    // one pixel wide: upright triangles down the single column
                    StripCase{"1x5", 1, 5, iota(5)},
                    // one row: no band runs, only the closing entry 0
                    StripCase{"5x1", 5, 1, {0}}, StripCase{"1x1", 1, 1, {0}},
                    StripCase{"empty", 0, 0, {}}, StripCase{"noRows", 3, 0, {}}),
    [](const testing::TestParamInfo<StripCase> &info) {
        std::string n = info.param.name;
        for (char &ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(StripWalk, LengthFollowsTheBandFormulaOnLargeGrids)
{
    for (auto [w, h] : {std::pair{7, 5}, {64, 2}, {2, 64}, {513, 257}}) {
        const auto strip = buildSerpentineStrip(w, h);
        EXPECT_EQ(strip.size(), std::size_t(h - 1) * std::size_t(2 * w - 1) + 1) << w << "x" << h;
        // Every triangle of the strip has three distinct corners inside the table.
        for (std::size_t i = 0; i + 2 < strip.size(); ++i) {
            ASSERT_LT(strip[i + 2], std::uint32_t(w * h));
            ASSERT_NE(strip[i], strip[i + 1]);
            ASSERT_NE(strip[i + 1], strip[i + 2]);
            ASSERT_NE(strip[i], strip[i + 2]);
        }
    }
}

TEST(StripWalk, ConvertingTwiceGivesTheSameStripNotADoubledOne)
{
    DepthMap map{4, 3, std::vector<std::uint8_t>(12, 7)};
    const DepthMesh first = convertDepthMap(map, 128);
    const DepthMesh second = convertDepthMap(map, 128);
    EXPECT_EQ(second.vertexCount(), 15u);
    EXPECT_EQ(first.strip, second.strip);
}

} // namespace
