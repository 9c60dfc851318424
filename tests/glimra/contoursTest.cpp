// The contour filter: outlines or regions above the threshold in colours
// from the C library's rand(), and optional polygon vertex marks.
#include "glimraHost.h"
#include "testRecord.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <cstring>
#include <random>
#include <set>

namespace {

// Runs the contour filter on small made-up pictures and checks the bytes it writes. Since the
// colours come from the process-wide rand() state, a test seeds it, runs the filter, seeds again
// with the same number and replays the draws through nextColour() to learn which colours to
// expect. The first tests probe single pixels of simple shapes, the flag cases compare two runs of
// the filter, and the oracle cases compare whole noisy pictures with a reference built from OpenCV
// calls.
constexpr TFColor32 vertexMark = pixel(0, 0, 255, 0);

// The colour the filter draws next: three rand() values, each AND 255,
// for byte 2, byte 1 and byte 0 in that order; byte 3 is 0.
TFColor32 nextColour()
{
    // Three separate statements fix the order of the draws. As arguments of one pixel() call they
    // could be evaluated in any order and the bytes would swap.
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

TestRecord runContours(const TestRecord &input, int threshold, int filled, int approximate,
                       int epsilon, unsigned seed)
{
    // The output starts as a non-zero pattern, so a pixel the filter fails to write does not pass
    // for black.
    TestRecord output(input.width(), input.height(), 0xDEADBEEFu);
    std::srand(seed);
    glimra().contours(input.get(), output.get(), threshold, filled, approximate, epsilon);
    return output;
}

TEST(Contours, NoRegionAboveTheThresholdGivesAllZeroBytes)
{
    const TestRecord input = testScene(80, 60);
    // No grey value exceeds 255, so nothing is left to outline at 255 or at 1000, and the whole
    // prefilled record must still be cleared.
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
    std::srand(42);
    const TFColor32 colour = nextColour();

    EXPECT_EQ(output.at(20, 20), colour);
    EXPECT_EQ(output.at(11, 25), colour);
    // With a tolerance of 2 the square keeps its four corners as polygon vertices, and their marks
    // replace the contour colour there.
    for (const auto &[x, y] : {std::pair{10, 10}, {29, 10}, {29, 29}, {10, 29}})
        EXPECT_EQ(output.at(x, y), vertexMark) << x << "," << y;
    EXPECT_EQ(output.at(5, 5), 0u);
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
    // One pixel in from the corner is already black, so the outline is one pixel thick.
    EXPECT_EQ(output.at(11, 11), 0u);
}

// Two pairs of flags that must give the same picture: any non-zero filled acts as 1, while
// approximate marks vertices only when it is exactly 1.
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

    // Seeded once for both calls. runContours() would seed before each, and the second call would
    // then repeat the first one's colours.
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

    // Compared as sets, because the order in which the two squares are found, and so which gets
    // the first colour, is left open.
    EXPECT_EQ((std::set<TFColor32>{first.at(12, 12), first.at(42, 15)}), firstColours);
    EXPECT_EQ((std::set<TFColor32>{second.at(12, 12), second.at(42, 15)}), secondColours);
    EXPECT_EQ(first.at(28, 15), 0u);
}

// Grey noise: thousands of small contours, nested and touching, so the
// order and the fill of each drawing shows in the pixels.
TestRecord greyNoise(int width, int height)
{
    TestRecord noise(width, height);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            noise.at(x, y) = grey(uint8_t(random() & 255));
    return noise;
}

// OpenCV's own calls for the filter, each contour drawn from the whole list
// as its C API does: the bytes the export must keep.
TestRecord openCvContours(const TestRecord &input, int threshold, int filled, int approximate,
                          int epsilon, unsigned seed)
{
    // The Mat wraps the record's pixels without copying them; the const_cast only suits its
    // constructor, as the source is just read.
    const cv::Mat source(input.height(), input.width(), CV_8UC4,
                         const_cast<TFColor32 *>(input.get()->pixels));
    cv::Mat grey;
    cv::cvtColor(source, grey, cv::COLOR_RGBA2GRAY);
    cv::threshold(grey, grey, threshold, 255.0, cv::THRESH_BINARY);
    // The outermost pixels count as black, so a bright area reaching the picture's edge is
    // outlined one pixel further in.
    grey.row(0).setTo(0);
    grey.row(grey.rows - 1).setTo(0);
    grey.col(0).setTo(0);
    grey.col(grey.cols - 1).setTo(0);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(grey, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    cv::Mat canvas = cv::Mat::zeros(source.size(), CV_8UC4);
    std::srand(seed);
    // List order matters twice: it decides which colour each contour draws, and later contours
    // paint over earlier ones.
    for (int i = 0; i < int(contours.size()); ++i) {
        const TFColor32 colour = nextColour();
        // cv::Scalar takes one value per channel in memory order, so the packed colour is split
        // into its bytes first.
        const uint8_t *b = reinterpret_cast<const uint8_t *>(&colour);
        cv::drawContours(canvas, contours, i, cv::Scalar(b[0], b[1], b[2], 0),
                         filled ? cv::FILLED : 1, cv::LINE_8);
    }
    // Marks go on after every contour is drawn, so no later fill can cover them.
    if (approximate == 1) {
        std::vector<cv::Point> polygon;
        for (const auto &contour : contours) {
            cv::approxPolyDP(contour, polygon, epsilon, true);
            for (const cv::Point &vertex : polygon)
                cv::rectangle(canvas, vertex, vertex, cv::Scalar(0, 0, 255, 0), 1, cv::LINE_8);
        }
    }
    TestRecord output(input.width(), input.height());
    // A Mat allocated by zeros() has no gaps between its rows, so one copy of four bytes per pixel
    // moves the whole picture.
    std::memcpy(output.get()->pixels, canvas.data, canvas.total() * 4);
    return output;
}

struct OracleCase {
    const char *name;
    int threshold;
    int filled;
    int approximate;
    int epsilon;
};

class ContoursOracle : public ::testing::TestWithParam<OracleCase> {};

TEST_P(ContoursOracle, NoisyPictureMatchesOpenCvByteForByte)
{
    const OracleCase &c = GetParam();
    const TestRecord input = greyNoise(160, 120);
    // Both sides seed with 5 themselves, so it does not matter which of the two is evaluated
    // first.
    EXPECT_EQ(runContours(input, c.threshold, c.filled, c.approximate, c.epsilon, 5),
              openCvContours(input, c.threshold, c.filled, c.approximate, c.epsilon, 5));
}

INSTANTIATE_TEST_SUITE_P(Glimra, ContoursOracle,
                         ::testing::Values(OracleCase{"Filled", 128, 1, 0, 0},
                                           OracleCase{"Outlines", 128, 0, 0, 0},
                                           OracleCase{"FilledWithVertices", 90, 1, 1, 2},
                                           OracleCase{"OutlinesWithVertices", 170, 0, 1, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
