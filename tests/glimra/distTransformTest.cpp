// The distance-transform filter: banded levels of the distance to the
// nearest pixel at or below the threshold.
#include "glimraHost.h"
#include "testRecord.h"

#include <gtest/gtest.h>

namespace {

constexpr TFColor32 outside = pixel(0, 255, 255, 255);

// Column 0 black, the rest grey 200: the distance of column x is exactly x
// (the chamfer metric is exact along rows and nothing else is nearer).
TestRecord blackLeftColumn()
{
    TestRecord input(40, 9, grey(200, 7));
    input.fillRect(0, 0, 0, 8, grey(0, 99));
    return input;
}

TFColor32 banded(uint8_t level)
{
    const auto rest = uint8_t(255 - level);
    return pixel(level, rest, rest, rest);
}

struct LevelCase {
    int distance;
    uint8_t level;
};

class DistanceLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(DistanceLevels, FollowTheScaledSquareRootWrappedToEightBits)
{
    const TestRecord input = blackLeftColumn();
    TestRecord output(40, 9, 0);
    glimra().distTransform(input.get(), output.get(), 100);
    for (int y = 0; y < 9; ++y)
        EXPECT_EQ(output.at(GetParam().distance, y), banded(GetParam().level)) << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(Glimra, DistanceLevels,
                         ::testing::Values(LevelCase{0, 0},    // masked out
                                           LevelCase{1, 71},   // sqrt(5000) + 0.5 = 71.21
                                           LevelCase{2, 100},  // 100.5, ties to even
                                           LevelCase{14, 9})); // 265.08 -> 265, AND 255

TEST(DistTransform, ThresholdZeroMarksEveryPixelAboveZero)
{
    // With the threshold as mask value a threshold of 0 would mask out
    // everything; the mask value is 255, so 0 behaves like any threshold.
    const TestRecord input = blackLeftColumn();
    TestRecord atZero(40, 9, 0);
    TestRecord atHundred(40, 9, 1);
    glimra().distTransform(input.get(), atZero.get(), 0);
    glimra().distTransform(input.get(), atHundred.get(), 100);
    EXPECT_EQ(atZero, atHundred);
    EXPECT_EQ(atZero.at(1, 4), banded(71));
}

TEST(DistTransform, ThresholdAboveEveryGreyValueMasksEverythingOut)
{
    TestRecord input = blackLeftColumn();
    input.fillRect(20, 0, 39, 8, grey(255));
    TestRecord output(40, 9, 0);
    glimra().distTransform(input.get(), output.get(), 255);
    EXPECT_EQ(output, TestRecord(40, 9, outside));
}

TEST(DistTransform, PixelEqualToTheThresholdIsMaskedOut)
{
    TestRecord input(40, 9, grey(200));
    input.fillRect(0, 0, 0, 8, grey(100));   // equal: out
    input.fillRect(39, 0, 39, 8, grey(101)); // just above: in
    TestRecord output(40, 9, 0);
    glimra().distTransform(input.get(), output.get(), 100);
    EXPECT_EQ(output.at(0, 4), outside);
    EXPECT_EQ(output.at(1, 4), banded(71));
    EXPECT_EQ(output.at(39, 4), banded(186)); // D 39: sqrt(195000) + 0.5 = 442.09 -> 442 AND 255
}

TEST(DistTransform, AlphaOfTheInputDoesNotReachTheOutput)
{
    TestRecord input = testScene(60, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x)
            input.at(x, y) = (input.at(x, y) & 0x00FFFFFFu) | TFColor32((x * 7 + y) & 255) << 24;
    TestRecord output(60, 50, 0);
    glimra().distTransform(input.get(), output.get(), 100);
    for (TFColor32 value : output.pixels()) {
        const auto bytes = bytesOf(value);
        ASSERT_EQ(bytes[3], bytes[1]);
        ASSERT_EQ(bytes[2], bytes[1]);
        ASSERT_EQ(bytes[1], 255 - bytes[0]);
    }
}

} // namespace
