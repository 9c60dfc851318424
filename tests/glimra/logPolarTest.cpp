// The log-polar filter: all four channels resampled around a centre, and
// optionally mapped back.
#include "glimraHost.h"
#include "testRecord.h"

#include <gtest/gtest.h>

namespace {

constexpr TFColor32 sentinel = 0xDEADBEEFu;

// Every byte of a pixel holds the same smooth function of its position.
TestRecord gradient(int width, int height)
{
    TestRecord input(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            input.at(x, y) = grey(uint8_t(20 + 2 * x + y), uint8_t(20 + 2 * x + y));
    return input;
}

TestRecord logPolar(const TestRecord &input, int cx, int cy, float magnitude, int inverse)
{
    TestRecord output(input.width(), input.height(), sentinel);
    glimra().logPolar(input.get(), output.get(), cx, cy, magnitude, inverse);
    return output;
}

class BothModes : public ::testing::TestWithParam<int> {};

TEST_P(BothModes, EveryPixelOfTheInputSizeIsWritten)
{
    const TestRecord output = logPolar(gradient(64, 48), 30, 20, 12.0f, GetParam());
    EXPECT_EQ(output.width(), 64);
    EXPECT_EQ(output.height(), 48);
    for (TFColor32 value : output.pixels())
        ASSERT_NE(value, sentinel);
    EXPECT_TRUE(output.guardsIntact());
}

TEST_P(BothModes, AllFourChannelsAreResampledAlike)
{
    // Alpha is resampled too, not kept or reset.
    for (TFColor32 value : logPolar(gradient(64, 48), 30, 20, 12.0f, GetParam()).pixels()) {
        const auto bytes = bytesOf(value);
        ASSERT_TRUE(bytes[0] == bytes[1] && bytes[1] == bytes[2] && bytes[2] == bytes[3])
            << std::hex << value;
    }
}

INSTANTIATE_TEST_SUITE_P(Glimra, BothModes, ::testing::Values(0, 1),
                         [](const auto &info) { return info.param ? "Inverse" : "Forward"; });

TEST(LogPolar, PixelsFromOutsideTheSourceAreAllZero)
{
    const TestRecord input(64, 48, pixel(10, 20, 30, 40));
    // Forward, M = 10: columns from 45 on sample radii above e^4.5 = 90,
    // outside a 64 x 48 picture around (32, 24).
    const TestRecord forward = logPolar(input, 32, 24, 10.0f, 0);
    for (int y = 0; y < 48; ++y)
        for (int x = 45; x < 64; ++x)
            ASSERT_EQ(forward.at(x, y), 0u) << x << "," << y;
    EXPECT_EQ(forward.at(20, 10), pixel(10, 20, 30, 40));

    // Back, M = 20: the corners lie 40 from the centre, beyond the radius
    // e^(64/20) = 24.5 that the log-polar image covers.
    const TestRecord back = logPolar(input, 32, 24, 20.0f, 1);
    for (const auto &[x, y] : {std::pair{0, 0}, {63, 0}, {0, 47}, {63, 47}})
        EXPECT_EQ(back.at(x, y), 0u) << x << "," << y;
    EXPECT_EQ(back.at(32, 28), pixel(10, 20, 30, 40));
}

TEST(LogPolar, MagnitudeTravelsAsAFloat)
{
    const TestRecord input = gradient(64, 48);
    const TestRecord half = logPolar(input, 30, 20, 40.5f, 0);
    EXPECT_NE(half, logPolar(input, 30, 20, 40.0f, 0));
    EXPECT_NE(half, logPolar(input, 30, 20, 41.0f, 0));
    EXPECT_EQ(half, logPolar(input, 30, 20, 40.5f, 0));
}

TEST(LogPolar, AnyNonZeroInverseMapsBack)
{
    const TestRecord input = gradient(64, 48);
    const TestRecord plusOne = logPolar(input, 30, 20, 12.0f, 1);
    EXPECT_EQ(logPolar(input, 30, 20, 12.0f, -1), plusOne);
    EXPECT_EQ(logPolar(input, 30, 20, 12.0f, 7), plusOne);
    EXPECT_NE(logPolar(input, 30, 20, 12.0f, 0), plusOne);
}

} // namespace
