// The two derivative filters: the mixed Sobel derivative and Canny edges.
#include "glimraHost.h"
#include "testRecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using Filter = std::function<void(const TFImage *, TFImage *)>;

struct DerivativeFilter {
    const char *name;
    Filter apply;
};

// Each lambda calls glimra() only when it runs, so building this table at program start does not
// load the library. With both thresholds at 0, Canny must still find nothing in a flat picture.
const DerivativeFilter derivativeFilters[] = {
    {"Sobel", [](const TFImage *in, TFImage *out) { glimra().sobel(in, out); }},
    {"Canny", [](const TFImage *in, TFImage *out) { glimra().canny(in, out, 50, 150); }},
    {"CannyZeroThresholds", [](const TFImage *in, TFImage *out) { glimra().canny(in, out, 0, 0); }},
};

class DerivativeFilters : public ::testing::TestWithParam<std::tuple<DerivativeFilter, TFColor32>> {
};

TEST_P(DerivativeFilters, UniformInputGivesZeroInEveryByte)
{
    const auto &[filter, colour] = GetParam();
    const TestRecord input(17, 13, colour);
    // No byte of this fill is zero, so a pixel the filter leaves unwritten fails the comparison.
    TestRecord output(17, 13, 0xDEADBEEFu);
    filter.apply(input.get(), output.get());
    EXPECT_EQ(output, TestRecord(17, 13, 0));
}

TEST_P(DerivativeFilters, EveryOutputPixelHasFourEqualBytes)
{
    const auto &[filter, colour] = GetParam();
    TestRecord input = testScene(90, 70);
    // The corners are inclusive: the colour covers the six top rows over the full width, which
    // brings alpha values 0, 255 and 99 into the input.
    input.fillRect(0, 0, 89, 5, colour); // the alpha byte of the input is not kept
    TestRecord output(90, 70, 0);
    filter.apply(input.get(), output.get());
    for (TFColor32 value : output.pixels()) {
        const auto bytes = bytesOf(value);
        ASSERT_TRUE(bytes[0] == bytes[1] && bytes[1] == bytes[2] && bytes[2] == bytes[3])
            << std::hex << value;
    }
}

INSTANTIATE_TEST_SUITE_P(Glimra, DerivativeFilters,
                         ::testing::Combine(::testing::ValuesIn(derivativeFilters),
                                            ::testing::Values(grey(0, 0), grey(255),
                                                              pixel(10, 200, 30, 99))),
                         [](const auto &info) {
                             // Combine varies its last generator fastest, so index % 3 is the
                             // number of the colour: index 4 is the second filter with the second
                             // colour, Canny_1. The 3 must equal the number of colours, or names
                             // would repeat within a filter.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(info.index % 3);
                         });

// One coloured pixel on black: the Sobel response at its upper-left and
// lower-right diagonal neighbours is its grey value, which shows the
// channel weights and the rounding of the grey conversion.
struct GreyCase {
    TFColor32 colour;
    uint8_t expectedGrey;
};

class SobelSinglePixel : public ::testing::TestWithParam<GreyCase> {};

TEST_P(SobelSinglePixel, MarksOnlyTheTwoFallingDiagonalNeighbours)
{
    // The background has alpha 255 while most of the tested colours have another alpha, so any
    // weight given to alpha would alter the result.
    TestRecord input(9, 9, pixel(0, 0, 0, 255));
    input.at(4, 4) = GetParam().colour;
    TestRecord output(9, 9, 0xDEADBEEFu);
    glimra().sobel(input.get(), output.get());

    TestRecord expected(9, 9, 0);
    // The 3 x 3 kernel of the mixed derivative has +1 at two opposite corners and -1 at the other
    // two. A pixel of grey v thus gives +v at (3,3) and (5,5), and -v at (5,3) and (3,5), where
    // the expected output is 0.
    expected.at(3, 3) = expected.at(5, 5) = grey(GetParam().expectedGrey, GetParam().expectedGrey);
    EXPECT_EQ(output, expected);
}

// The sums are rounded to nearest, not cut: 0.587 * 255 = 149.685 gives 150. For (200, 100, 50)
// the parts are 59.8 + 58.7 + 5.7 = 124.2, so 124.
INSTANTIATE_TEST_SUITE_P(
    Glimra, SobelSinglePixel,
    ::testing::Values(GreyCase{grey(100), 100}, GreyCase{pixel(1, 2, 3, 4), 2}, // 1.815
                      GreyCase{pixel(255, 0, 0, 0), 76},                        // 0.299 on byte 0
                      GreyCase{pixel(0, 255, 0, 0), 150},                       // 0.587 on byte 1
                      GreyCase{pixel(0, 0, 255, 0), 29},                        // 0.114 on byte 2
                      GreyCase{pixel(200, 100, 50, 0), 124},
                      GreyCase{pixel(0, 0, 0, 255), 0})); // alpha has no weight

TEST(Canny, OutputHoldsOnlyZeroAndFullEdgeValues)
{
    const TestRecord input = testScene(120, 90);
    TestRecord output(120, 90, 0);
    glimra().canny(input.get(), output.get(), 40, 120);
    std::set<TFColor32> values;
    for (TFColor32 value : output.pixels())
        values.insert(value);
    // Both values have to occur, so an output without any edge fails too.
    EXPECT_EQ(values, (std::set<TFColor32>{0, 0xFFFFFFFFu}));
}

TEST(Canny, ExchangedThresholdsGiveTheSameEdges)
{
    const TestRecord input = testScene(120, 90);
    TestRecord inOrder(120, 90, 0);
    // Filled differently from inOrder, so pixels that neither call writes would make the two
    // records differ.
    TestRecord exchanged(120, 90, 1);
    glimra().canny(input.get(), inOrder.get(), 30, 200);
    glimra().canny(input.get(), exchanged.get(), 200, 30);
    EXPECT_EQ(exchanged, inOrder);
}

} // namespace
