// The serpentine strip: its exact walk over the grid and its length.
#include "surface/depthMesh.h"
#include "surface/previewStrip.h"
#include "surface/serpentineStrip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

// One grid size with the full index sequence expected for it. An entry is row * width + column, so
// in the 4x3 grid entry 6 is row 1, column 2.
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

// The length is computed apart from the walk, so both are held to the same table. The empty grids
// matter here: the band formula (h - 1) * (2w - 1) + 1 alone would give 2 for 0x0 and -4 for 3x0,
// where 0 is expected.
TEST_P(StripWalk, VisitsTheTableEntriesInSerpentineOrder)
{
    const StripCase &c = GetParam();
    EXPECT_EQ(buildSerpentineStrip(c.width, c.height), c.expected);
    EXPECT_EQ(serpentineStripLength(c.width, c.height), std::int64_t(c.expected.size()));
}

// In 3x3 the first band runs rightwards as 0 3 1 4 2, the second leftwards as 5 8 4 7 3, and 6
// closes the strip: 2 * 5 + 1 = 11 entries.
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
        // GoogleTest accepts only letters, digits and underscores in parameter names. The cast is
        // needed because std::isalnum is undefined for negative char values.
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

// Building must start from an empty strip on each call: 4x3 gives 2 * 7 + 1 = 15 entries, and
// indices left over from the first conversion would raise that count.
TEST(StripWalk, ConvertingTwiceGivesTheSameStripNotADoubledOne)
{
    HeightField map{4, 3, std::vector<std::uint8_t>(12, 7)};
    const DepthMesh first = convertDepthMap(map, 128);
    const DepthMesh second = convertDepthMap(map, 128);
    EXPECT_EQ(second.vertexCount(), 15u);
    EXPECT_EQ(first.strip, second.strip);
}

struct PreviewCase {
    int width, height;
    std::int64_t maxVertices;
};

class PreviewStrip : public testing::TestWithParam<PreviewCase> {};

// A strip within the budget needs no preview, which an empty result signals. Otherwise the budget
// is a target that may be overshot by a tenth: 400000 allows 440000.
TEST_P(PreviewStrip, CoversTheWholeGridWithFewerVertices)
{
    const auto [w, h, max] = GetParam();
    const std::vector<std::uint32_t> preview = buildPreviewStrip(w, h, max);
    if (serpentineStripLength(w, h) <= max) {
        EXPECT_TRUE(preview.empty());
        return;
    }
    ASSERT_FALSE(preview.empty());
    EXPECT_LE(std::int64_t(preview.size()), max * 11 / 10);
    EXPECT_LT(std::int64_t(preview.size()), serpentineStripLength(w, h) / 2);
    EXPECT_TRUE(std::all_of(preview.begin(), preview.end(),
                            [&](std::uint32_t i) { return i < std::uint32_t(w * h); }));
    // The four corners of the surface stay where they are while dragging.
    for (std::uint32_t corner :
         {0u, std::uint32_t(w - 1), std::uint32_t((h - 1) * w), std::uint32_t(w * h - 1)})
        EXPECT_NE(std::find(preview.begin(), preview.end(), corner), preview.end()) << corner;
}

// 100x100 has 99 * 199 + 1 = 19702 entries and takes the empty branch; the others exceed their
// budgets. The narrow grids, 1000x7 (11995) and 3x5000 (24996), check thinning where one side has
// few samples to drop.
INSTANTIATE_TEST_SUITE_P(Grids, PreviewStrip,
                         testing::Values(PreviewCase{100, 100, 400000},
                                         PreviewCase{2048, 2048, 400000},
                                         PreviewCase{1000, 7, 1000}, PreviewCase{3, 5000, 500},
                                         PreviewCase{997, 1001, 20000}));

} // namespace
