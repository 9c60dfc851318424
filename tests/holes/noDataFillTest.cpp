// Filling samples without a height: interpolated values where the answer is
// known, integer maps kept at their depth, one height set as asked, and a
// map without any height refused.
#include "holes/noDataFill.h"
#include "holeMaps.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The code fills, or sets to one height, the samples of small maps that have none, and compares
// the result with a copy made beforehand. fillCases builds its maps from plane and other ramps
// with chosen holes, and each case names one sample whose filled height can be worked out by hand.
// The calls change the map in place, so the tests keep the untouched map for the expected depth
// and heights. The last test covers the inputs that must throw.
HeightField plane(int width, int height)
{
    HeightField map = rampOf(width, height, SampleDepth::F32);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            map.real[map.index(c, r)] = float(2 * c + 3 * r);
    return map;
}

// The sample at (column, row) is a hole in map before the fill. expected is on heightAt's scale,
// where a 16-bit sample is divided by 257.
struct FillCase {
    std::string name;
    HeightField map;
    int column, row;
    double expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in FillCase's namespace.
void PrintTo(const FillCase &fill, std::ostream *out) { *out << fill.name; }

std::vector<FillCase> fillCases()
{
    HeightField flat = rampOf(8, 7, SampleDepth::U8);
    std::fill(flat.heights.begin(), flat.heights.end(), std::uint8_t(7));
    // Holds 24 of the 25 samples, so (1, 0) alone keeps a height. It shares no row, column or
    // diagonal with (3, 4), which lies 2 columns and 4 rows away.
    std::set<std::pair<int, int>> allBut;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            if (!(c == 1 && r == 0))
                allBut.insert({c, r});
    HeightField lone = rampOf(5, 5, SampleDepth::U16);
    lone.wide[lone.index(1, 0)] = 4242;
    return {
        // Opposite neighbours on a plane average to the plane.
        {"InsideAPlane", withHoles(plane(5, 5), {{2, 2}}), 2, 2, 10},
        {"BlobInAFlatMap", withHoles(flat, {{3, 3}, {4, 3}, {3, 4}, {4, 4}, {0, 0}}), 4, 4, 7},
        // (3, 4) sees no valid sample along any line through it: it takes
        // the samples filled in the first pass.
        {"BeyondEveryLine", withHoles(lone, allBut), 3, 4, 4242 / 257.0},
    };
}

class NoDataFill : public testing::TestWithParam<FillCase> {};

} // namespace

TEST_P(NoDataFill, GivesTheInterpolatedHeightAndLeavesNoHole)
{
    HeightField map = GetParam().map;
    const HeightField before = map;
    fillNoData(map);
    EXPECT_FALSE(map.hasHoles());
    EXPECT_EQ(map.depth, before.depth);
    EXPECT_NEAR(map.heightAt(GetParam().column, GetParam().row), GetParam().expected, 1e-4);
    for (int r = 0; r < map.height; ++r)
        for (int c = 0; c < map.width; ++c)
            if (before.valid(c, r)) {
                // Compared exactly: filling may not disturb a valid sample even by rounding.
                EXPECT_EQ(map.heightAt(c, r), before.heightAt(c, r)) << c << ", " << r;
            }
}

INSTANTIATE_TEST_SUITE_P(Maps, NoDataFill, testing::ValuesIn(fillCases()),
                         [](const auto &info) { return info.param.name; });

TEST(NoDataFill, StaysWithinTheValidHeightsOfEveryHoledMap)
{
    for (HoleMap holed : holeMaps()) {
        SCOPED_TRACE(holed.name);
        HeightField map = holed.map;
        fillNoData(map);
        EXPECT_FALSE(map.hasHoles());
        // The reversed infinities let the first valid height set both bounds.
        double low = INFINITY, high = -INFINITY;
        for (int r = 0; r < map.height; ++r)
            for (int c = 0; c < map.width; ++c)
                if (hasHeight(holed.map, c, r))
                    low = std::min(low, holed.map.heightAt(c, r)),
                    high = std::max(high, holed.map.heightAt(c, r));
        for (int r = 0; r < map.height; ++r)
            for (int c = 0; c < map.width; ++c) {
                // No tolerance: a fill that extrapolates past its neighbours fails here.
                EXPECT_GE(map.heightAt(c, r), low);
                EXPECT_LE(map.heightAt(c, r), high);
            }
    }
}

TEST(NoDataHeight, SetsTheHeightKeepingTheDepthWhereItFits)
{
    // U8 cannot hold 300 or -1, so those maps turn to F32. U16 stores 257 steps per unit: 3
    // becomes 771 and fits, while 0.5 would need 128.5.
    struct Case {
        SampleDepth depth;
        double height;
        SampleDepth after;
    } cases[] = {
        {SampleDepth::U8, 7, SampleDepth::U8},     {SampleDepth::U8, 300, SampleDepth::F32},
        {SampleDepth::U8, -1, SampleDepth::F32},   {SampleDepth::U16, 3, SampleDepth::U16},
        {SampleDepth::U16, 0.5, SampleDepth::F32}, {SampleDepth::F32, -5.5, SampleDepth::F32},
    };
    for (const Case &c : cases) {
        const HeightField before = withHoles(rampOf(4, 3, c.depth), {{1, 1}, {3, 2}});
        HeightField map = before;
        setNoDataHeight(map, c.height);
        EXPECT_FALSE(map.hasHoles());
        EXPECT_EQ(map.depth, c.after) << c.height;
        EXPECT_EQ(map.heightAt(1, 1), c.height);
        EXPECT_EQ(map.heightAt(3, 2), c.height);
        // A valid sample may have moved to F32 with the rest, so it is compared at float
        // precision.
        EXPECT_FLOAT_EQ(float(map.heightAt(2, 2)), float(before.heightAt(2, 2)));
    }
}

TEST(NoDataHeight, RefusesAMapWithoutAHeightOrACell)
{
    std::set<std::pair<int, int>> all;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            all.insert({c, r});
    HeightField map = withHoles(rampOf(3, 3, SampleDepth::F32), all);
    EXPECT_THROW(fillNoData(map), std::invalid_argument);
    EXPECT_THROW(setNoDataHeight(map, 1), std::invalid_argument);
    // Eight heights remain, so only the infinite value can cause the refusal.
    HeightField some = withHoles(rampOf(3, 3, SampleDepth::F32), {{0, 0}});
    EXPECT_THROW(setNoDataHeight(some, INFINITY), std::invalid_argument);
    // Valid samples, but no cell of four: holes left are refused, a fill is not.
    const HeightField noCell =
        withHoles(rampOf(3, 3, SampleDepth::U8), {{1, 0}, {1, 2}, {0, 1}, {2, 1}});
    // Separate copies, so the refused call cannot affect the one that fills. Each of the four
    // cells has two of the holes as corners.
    HeightField holes = noCell, filled = noCell;
    EXPECT_THROW(applyNoDataChoice(holes, {}), std::invalid_argument);
    applyNoDataChoice(filled, {true, false, 0});
    EXPECT_FALSE(filled.hasHoles());
}
