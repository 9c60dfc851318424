// The range of heights, and the grey view and bound that follow from it,
// over the samples that have a height: a no-data value stretches nothing.
#include "heightfield/heightFieldOps.h"
#include "heightfield/heightGrey.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Builds one-row fields, some with a validity mask, and checks the lowest and highest height that
// heightRange finds in them. The parameterized test takes its field and expected ends from a table
// of cases, while the last test follows the same masking through to the grey bytes of byteView.
struct RangeCase {
    const char *name;
    HeightField field;
    double low, high;
};

HeightField masked(HeightField field, std::vector<std::uint8_t> validity)
{
    field.validity = std::move(validity);
    return field;
}

HeightField floats(std::vector<float> real)
{
    HeightField f{int(real.size()), 1, {}, SampleDepth::F32};
    f.real = std::move(real);
    return f;
}

class HeightRanges : public testing::TestWithParam<RangeCase> {};

TEST_P(HeightRanges, LeaveOutSamplesWithoutAHeight)
{
    const RangeCase &c = GetParam();
    const HeightRange range = heightRange(c.field);
    EXPECT_DOUBLE_EQ(range.low, c.low);
    EXPECT_DOUBLE_EQ(range.high, c.high);
}

// Without a mask -32768 counts as a height and becomes the low end; masked out, it leaves 700 to
// 1300. A field with no valid sample is expected to give 0 for both ends.
INSTANTIATE_TEST_SUITE_P(
    Fields, HeightRanges,
    testing::Values(
        RangeCase{"FloatWithoutMask", floats({700, -32768, 1300}), -32768, 1300},
        RangeCase{"FloatNoData", masked(floats({700, -32768, 1300}), {1, 0, 1}), 700, 1300},
        RangeCase{"FloatNaNNoData",
                  masked(floats({std::numeric_limits<float>::quiet_NaN(), 5, 9}), {0, 1, 1}), 5, 9},
        RangeCase{"ByteNoData", masked(HeightField{3, 1, {0, 40, 200}}, {0, 1, 1}), 40, 200},
        RangeCase{"NothingValid", masked(floats({1, 2}), {0, 0}), 0, 0}),
    [](const testing::TestParamInfo<RangeCase> &info) { return info.param.name; });

TEST(HeightRanges, AFloatDemsGreyViewSpansItsValidHeights)
{
    const HeightField dem = masked(floats({700, -32768, 1300, 1000}), {1, 0, 1, 1});
    const std::vector<std::uint8_t> view = byteView(dem);
    EXPECT_EQ(view[0], 0);
    EXPECT_EQ(view[2], 255);
    // (1000 - 700) / (1300 - 700) is 0.5, and 0.5 * 255 = 127.5 is expected as 128.
    EXPECT_EQ(view[3], 128);
}

} // namespace
