// The Hough filters: segments and circles drawn over a copy of the input.
#include "glimraHost.h"
#include "testRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

namespace {

constexpr TFColor32 lineColour = pixel(0, 0, 255, 0);
constexpr TFColor32 dotColour = pixel(0, 255, 0, 0);
constexpr TFColor32 sentinel = 0xDEADBEEFu;

struct HoughFilter {
    const char *name;
    std::function<void(const TFImage *, TFImage *)> apply;
};

const HoughFilter houghFilters[] = {
    {"Lines", [](const TFImage *in, TFImage *out) { glimra().houghLines(in, out); }},
    {"Circles", [](const TFImage *in, TFImage *out) { glimra().houghCircles(in, out); }},
};

class NothingDetected
    : public ::testing::TestWithParam<std::tuple<HoughFilter, std::pair<int, int>>> {};

TEST_P(NothingDetected, ReturnsTheInputByteForByte)
{
    const auto &[filter, size] = GetParam();
    const auto [width, height] = size;
    // Black, so nothing votes; the alpha bytes vary and must come back.
    TestRecord input(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            input.at(x, y) = pixel(0, 0, 0, uint8_t(x * 3 + y * 5));
    TestRecord output(width, height, sentinel);
    filter.apply(input.get(), output.get());
    EXPECT_EQ(output, input);
}

std::string nothingDetectedName(const ::testing::TestParamInfo<NothingDetected::ParamType> &info)
{
    const auto &[filter, size] = info.param;
    return std::string(filter.name) + "_" + std::to_string(size.first) + "x" +
           std::to_string(size.second);
}

const std::pair<int, int> quietSizes[] = {{640, 480}, {5, 4}, {9, 7}};

INSTANTIATE_TEST_SUITE_P(Glimra, NothingDetected,
                         ::testing::Combine(::testing::ValuesIn(houghFilters),
                                            ::testing::ValuesIn(quietSizes)),
                         nothingDetectedName);

// Pixels the filter changed, each checked against the colours it may draw.
std::vector<std::pair<int, int>> changedPixels(const TestRecord &input, const TestRecord &output,
                                               const std::set<TFColor32> &drawable)
{
    std::vector<std::pair<int, int>> changed;
    for (int y = 0; y < input.height(); ++y)
        for (int x = 0; x < input.width(); ++x)
            if (output.at(x, y) != input.at(x, y)) {
                EXPECT_TRUE(drawable.count(output.at(x, y)))
                    << x << "," << y << " " << std::hex << output.at(x, y);
                changed.emplace_back(x, y);
            }
    return changed;
}

TEST(HoughLines2, DrawnLineIsFoundAndRedrawnInChannelTwo)
{
    TestRecord input(200, 200, grey(0));
    input.line(20, 30, 180, 150, grey(255));
    TestRecord output(200, 200, sentinel);
    glimra().houghLines(input.get(), output.get());

    const auto changed = changedPixels(input, output, {lineColour});
    ASSERT_GT(changed.size(), 50u);
    for (const auto &[x, y] : changed) // on the drawn line: y - 30 = 0.75 (x - 20)
        EXPECT_LE(std::abs((y - 30) - 0.75 * (x - 20)), 2.0) << x << "," << y;
}

TEST(HoughCircles, DrawnCircleIsFoundWithItsCentreDotAndOutline)
{
    TestRecord input(300, 300, grey(0));
    input.ring(150, 140, 60, 3, grey(255));
    TestRecord output(300, 300, sentinel);
    glimra().houghCircles(input.get(), output.get());

    // The accumulator has half the resolution: the centre found may be off
    // by a few pixels, and the outline lies around the centre found.
    const auto changed = changedPixels(input, output, {lineColour, dotColour});
    double dotX = 0, dotY = 0;
    int dots = 0;
    for (const auto &[x, y] : changed)
        if (output.at(x, y) == dotColour) {
            dotX += x;
            dotY += y;
            ++dots;
        }
    ASSERT_GT(dots, 20);
    dotX /= dots;
    dotY /= dots;
    EXPECT_LE(std::hypot(dotX - 150, dotY - 140), 5.0);

    int outline = 0;
    for (const auto &[x, y] : changed) {
        const double r = std::hypot(x - dotX, y - dotY);
        if (output.at(x, y) == lineColour && r > 10) {
            ++outline;
            EXPECT_NEAR(r, 60, 2.5) << x << "," << y;
        }
    }
    EXPECT_GT(outline, 200);
}

// Two equal circles whose centres lie `apart` pixels apart in a 640 x 480
// picture; how many are found shows the minimum centre distance of 480 / 4.
int centresFound(int apart)
{
    TestRecord input(640, 480, grey(0));
    const int left = 320 - apart / 2;
    const int right = left + apart;
    input.ring(left, 240, 40, 3, grey(255));
    input.ring(right, 240, 40, 3, grey(255));
    TestRecord output(640, 480, sentinel);
    glimra().houghCircles(input.get(), output.get());
    int found = 0;
    for (int centre : {left, right}) {
        bool dot = false;
        for (int y = 234; y <= 246; ++y)
            for (int x = centre - 6; x <= centre + 6; ++x)
                dot = dot || output.at(x, y) == dotColour;
        found += dot;
    }
    return found;
}

TEST(HoughCircles, CentresCloserThanAQuarterOfTheHeightAreMerged)
{
    EXPECT_EQ(centresFound(110), 1);
    EXPECT_EQ(centresFound(130), 2);
}

class ShortPictures : public ::testing::TestWithParam<std::pair<int, bool>> {};

TEST_P(ShortPictures, QuarterHeightInIntegerArithmetic)
{
    // Height / 4 with the remainder dropped: 0 below 4 rows, which the
    // library rejects (output untouched); 1 from 4 to 7 rows.
    const auto [height, accepted] = GetParam();
    const TestRecord input(30, height, grey(0));
    TestRecord output(30, height, sentinel);
    glimra().houghCircles(input.get(), output.get());
    EXPECT_EQ(output, accepted ? input : TestRecord(30, height, sentinel));
}

INSTANTIATE_TEST_SUITE_P(Glimra, ShortPictures,
                         ::testing::Values(std::pair{3, false}, std::pair{4, true},
                                           std::pair{7, true}),
                         [](const auto &info) {
                             return "Height" + std::to_string(info.param.first);
                         });

} // namespace
