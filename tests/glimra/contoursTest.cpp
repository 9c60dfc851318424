// The contour filter: outlines or regions above the threshold in colours
// from the C library's rand(), and optional polygon vertex marks.
#include "glimraHost.h"
#include "testRecord.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

// Byte 2 full and the other three 0, in the same byte order nextColour() uses.
constexpr TFColor32 vertexMark = pixel(0, 0, 255, 0);

// The colour the filter draws next: three rand() values, each AND 255,
// for byte 2, byte 1 and byte 0 in that order; byte 3 is 0.
TFColor32 nextColour()
{
    // Each draw has its own statement because C++ leaves the evaluation order of function
    // arguments open; with the rand() calls inside pixel(...), the bytes could swap.
    const int byte2 = std::rand() & 255;
    const int byte1 = std::rand() & 255;
    const int byte0 = std::rand() & 255;
    return pixel(uint8_t(byte0), uint8_t(byte1), uint8_t(byte2), 0);
}

// A white square (10..29 both ways) on black, alpha 255 everywhere.
TestRecord whiteSquare()
{
    TestRecord input(40, 40, grey(0));
    input.fillRect(10, 10, 29, 29, grey(255));
    return input;
}

// Seeds right before the call, so a test can call srand() with the same seed afterwards and replay
// the colours through nextColour(). The output starts as 0xDEADBEEF so that a pixel the filter
// skips shows up.
TestRecord runContours(const TestRecord &input, int threshold, int filled, int approximate,
                       int epsilon, unsigned seed)
{
    TestRecord output(input.width(), input.height(), 0xDEADBEEFu);
    std::srand(seed);
    glimra().contours(input.get(), output.get(), threshold, filled, approximate, epsilon);
    return output;
}

TEST(Contours, NoRegionAboveTheThresholdGivesAllZeroBytes)
{
    const TestRecord input = testScene(80, 60);
    // A grey byte cannot exceed 255, so neither threshold leaves a region. The zeros must be
    // written, since the output did not start as zeros.
    EXPECT_EQ(runContours(input, 255, 1, 1, 2, 1), TestRecord(80, 60, 0));
    EXPECT_EQ(runContours(input, 1000, 0, 0, 0, 1), TestRecord(80, 60, 0));
}

TEST(Contours, ByteThreeIsAlwaysZero)
{
    const TestRecord output = runContours(testScene(80, 60), 100, 1, 1, 2, 3);
    for (TFColor32 value : output.pixels())
        ASSERT_EQ(bytesOf(value)[3], 0) << std::hex << value;
}

TEST(Contours, FilledSquareTakesTheReplayedColourAndVertexMarks)
{
    const TestRecord output = runContours(whiteSquare(), 100, 1, 1, 2, 42);
    // Starts the sequence again: the next three values are the ones the only contour drew.
    std::srand(42);
    const TFColor32 colour = nextColour();

    EXPECT_EQ(output.at(20, 20), colour);
    EXPECT_EQ(output.at(11, 25), colour);
    // Approximating the square with epsilon 2 keeps its four corners as vertices, and their marks
    // lie on top of the fill colour.
    for (const auto &[x, y] : {std::pair{10, 10}, {29, 10}, {29, 29}, {10, 29}})
        EXPECT_EQ(output.at(x, y), vertexMark) << x << "," << y;
    EXPECT_EQ(output.at(5, 5), 0u);
    // The square ends at column 29, so column 30 shows that the fill does not spill over.
    EXPECT_EQ(output.at(30, 20), 0u);
}

TEST(Contours, OutlineLeavesTheInsideBlack)
{
    const TestRecord output = runContours(whiteSquare(), 100, 0, 0, 0, 42);
    std::srand(42);
    const TFColor32 colour = nextColour();
    EXPECT_EQ(output.at(10, 20), colour);
    EXPECT_EQ(output.at(29, 15), colour);
    EXPECT_EQ(output.at(20, 20), 0u);
    // The diagonal neighbour of corner (10, 10): black here means the outline is one pixel thick
    // and no vertex mark was drawn.
    EXPECT_EQ(output.at(11, 11), 0u);
}

// Two pairs of flags that must give the same picture. In these cases a non-zero filled acts as 1,
// while an approximate of 2 or -1 acts as 0, not as 1.
struct SameOutputCase {
    const char *name;
    int filled;
    int approximate;
    int sameFilled;
    int sameApproximate;
};

class ContourFlags : public ::testing::TestWithParam<SameOutputCase> {};

TEST_P(ContourFlags, OtherNonZeroValuesActAsTheirCanonicalOnes)
{
    const SameOutputCase &flags = GetParam();
    const TestRecord input = testScene(80, 60);
    // Both runs use seed 9, so their colours agree and a difference can only come from the flags.
    EXPECT_EQ(runContours(input, 100, flags.filled, flags.approximate, 2, 9),
              runContours(input, 100, flags.sameFilled, flags.sameApproximate, 2, 9));
}

INSTANTIATE_TEST_SUITE_P(Glimra, ContourFlags,
                         ::testing::Values(SameOutputCase{"FilledFiveAsOne", 5, 0, 1, 0},
                                           SameOutputCase{"FilledMinusOneAsOne", -1, 1, 1, 1},
                                           SameOutputCase{"ApproximateTwoAsZero", 1, 2, 1, 0},
                                           SameOutputCase{"ApproximateMinusOneAsZero", 0, -1, 0,
                                                          0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Contours, ColoursFollowTheGeneratorAcrossCalls)
{
    // Two squares, two contours: the first call draws the first six
    // generator values, the second call the six after them.
    TestRecord input(60, 30, grey(0));
    input.fillRect(5, 5, 20, 20, grey(255));
    input.fillRect(35, 8, 50, 22, grey(255));

    // Seeded once for both calls: seeding again between them would hide a filter that resets the
    // generator itself.
    std::srand(123);
    TestRecord first(60, 30, 0);
    TestRecord second(60, 30, 0);
    glimra().contours(input.get(), first.get(), 100, 1, 0, 0);
    glimra().contours(input.get(), second.get(), 100, 1, 0, 0);

    std::srand(123);
    std::set<TFColor32> firstColours;
    std::set<TFColor32> secondColours;
    firstColours.insert(nextColour());
    firstColours.insert(nextColour());
    secondColours.insert(nextColour());
    secondColours.insert(nextColour());

    // Compared as sets, because the test does not fix which square is drawn first. Each set holds
    // one point from inside each square.
    EXPECT_EQ((std::set<TFColor32>{first.at(12, 12), first.at(42, 15)}), firstColours);
    EXPECT_EQ((std::set<TFColor32>{second.at(12, 12), second.at(42, 15)}), secondColours);
    // Column 28 lies in the gap between the squares, which end at 20 and start at 35.
    EXPECT_EQ(first.at(28, 15), 0u);
}

} // namespace
