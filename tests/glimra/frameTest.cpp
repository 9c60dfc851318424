// What all seven exports share: lookup by name, the channel mapping, the
// two records, and the boundary that lets nothing bad through.
#include "exportCalls.h"
#include "glimraHost.h"
#include "parallel/threadPool.h"
#include "testRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Runs the exports through shared contract checks, first with valid records and then with bad
// ones. The valid half takes each entry of allExportCalls() and compares a reference result,
// computed into a separate record, with the result under aliasing, repetition, overlap or
// concurrency. The other half passes spoiled records or parameters the library rejects, and
// expects the output storage to stay as it was. Outputs are mostly prefilled with this value, so a
// pixel the filter skipped, or one it should not have written, shows in the comparison.
constexpr TFColor32 sentinel = 0xDEADBEEFu;

TEST(GlimraExports, AllSevenResolveByName)
{
    for (const char *name :
         {"filterCvCanny", "filterCvContours", "filterCvDistTransform", "filterCvHoughCircles",
          "filterCvHoughLines2", "filterCvLogPolar", "filterCvSobel"})
        EXPECT_NE(glimraSymbol(name), nullptr) << name;
}

TEST(GlimraFrame, ThreeByTwoRecordComesBackWithItsChannelsInPlace)
{
    // Nothing to detect, so the result is the library image of the input.
    TestRecord input(3, 2, pixel(1, 2, 3, 4));
    // The prefill differs from the input in every byte, so equality below means that all six
    // pixels were written, fourth byte included.
    TestRecord output(3, 2, sentinel);
    glimra().houghLines(input.get(), output.get());
    EXPECT_EQ(output, input);
}

TEST(GlimraFrame, ThreeByTwoRecordHasGreyTwo)
{
    // Grey 1.815 is stored as 2: above a threshold of 1, not above 2.
    // The one black pixel gives the others a distance to measure.
    TestRecord input(3, 2, pixel(1, 2, 3, 4));
    // The grey of the other pixels is 0.299 * 1 + 0.587 * 2 + 0.114 * 3 = 1.815, so byte 0 carries
    // the weight 0.299. This pixel has grey 0 and stays below both thresholds.
    input.at(0, 0) = pixel(0, 0, 0, 4);
    TestRecord output(3, 2, sentinel);

    // With threshold 1 the stored grey 2 counts as above it, so (1, 0) lies one step from the
    // black pixel and gets a colour for that distance.
    glimra().distTransform(input.get(), output.get(), 1);
    EXPECT_EQ(output.at(1, 0), pixel(71, 184, 184, 184));

    // The output still holds the result for threshold 1, so the uniform picture expected next also
    // shows that every old pixel is replaced. No pixel is above 2 here, hence one colour
    // throughout.
    glimra().distTransform(input.get(), output.get(), 2);
    EXPECT_EQ(output, TestRecord(3, 2, pixel(0, 255, 255, 255)));
}

class EveryExport : public ::testing::TestWithParam<ExportCall> {};

TEST_P(EveryExport, SameRecordAsInputAndOutputGivesTheSameResult)
{
    const TestRecord scene = testScene(120, 100);
    TestRecord separate(120, 100, sentinel);
    GetParam().call(scene.get(), separate.get());

    // A copy, because the in-place call overwrites its input, while scene has to stay as the
    // source of the reference.
    TestRecord shared = scene;
    GetParam().call(shared.get(), shared.get());
    EXPECT_EQ(shared, separate);
    EXPECT_NE(separate.pixels(), TestRecord(120, 100, sentinel).pixels())
        << "the filter wrote nothing";
}

TEST_P(EveryExport, RepeatedCallsGiveIdenticalOutput)
{
    const TestRecord scene = testScene(120, 100);
    TestRecord first(120, 100, sentinel);
    // Filled differently from first: a pixel the filter leaves unwritten would be the sentinel in
    // one record and 0 in the other, and the comparison would fail.
    TestRecord second(120, 100, 0);
    GetParam().call(scene.get(), first.get());
    GetParam().call(scene.get(), second.get());
    EXPECT_EQ(first, second);
    // The scene is drawn afresh for this check, so a change made by either call shows.
    EXPECT_EQ(scene, testScene(120, 100)) << "the input was changed";
}

TEST_P(EveryExport, OverlappingPixelArraysGiveTheSameResultAsSeparateOnes)
{
    // Two records over one array, the output a few rows after the input or
    // before it: the input must be used up before the output is written.
    const int width = 120, height = 100;
    const TestRecord scene = testScene(width, height);
    TestRecord expected(width, height, sentinel);
    GetParam().call(scene.get(), expected.get());

    // The shift is 3 * 120 + 1 = 361 pixels: three rows and one column, so the arrays overlap
    // almost wholly but rows do not line up. Both signs are needed, since a filter that copies row
    // by row from the top could pass with one and fail with the other.
    for (const int shift : {3 * width + 1, -(3 * width + 1)}) {
        const size_t pixels = size_t(width) * height;
        // Holds 12000 + 361 = 12361 pixels, just enough for both arrays at either shift.
        std::vector<TFColor32> storage(pixels + size_t(std::abs(shift)), sentinel);
        // The array that comes first starts at 0 and the other at 361: the input leads for a
        // positive shift, the output for a negative one.
        TFColor32 *inputPixels = storage.data() + (shift < 0 ? -shift : 0);
        TFColor32 *outputPixels = storage.data() + (shift > 0 ? shift : 0);
        // pixels() returns its vector by value, so begin and end must come from one named copy;
        // two calls would give iterators into different vectors.
        const std::vector<TFColor32> scenePixels = scene.pixels();
        std::copy(scenePixels.begin(), scenePixels.end(), inputPixels);
        const TFImage input{width, height, inputPixels};
        TFImage output{width, height, outputPixels};

        GetParam().call(&input, &output);
        EXPECT_TRUE(std::equal(outputPixels, outputPixels + pixels, expected.pixels().begin()))
            << "shift " << shift;
    }
}

TEST_P(EveryExport, ConcurrentCallsOnDifferentRecordsDoNotInterfere)
{
    if (GetParam().name == "Contours")
        GTEST_SKIP() << "its colours come from the process-wide generator";
    // The scene is const and read by all workers at once; the reference is computed before any of
    // them starts.
    const TestRecord scene = testScene(120, 100);
    TestRecord expected(120, 100, sentinel);
    GetParam().call(scene.get(), expected.get());

    // One record per worker, all built before the team runs, so the vector does not change while
    // workers index it.
    std::vector<TestRecord> outputs(4, TestRecord(120, 100, sentinel));
    parallel::ThreadPool pool;
    pool.team(int(outputs.size()), [&](int worker) {
        for (int round = 0; round < 3; ++round)
            GetParam().call(scene.get(), outputs[std::size_t(worker)].get());
    });
    // Without this check a pool that ran the calls one after another would pass the comparison
    // below without testing concurrency. A team of four must have started three threads.
    ASSERT_EQ(pool.started(), int(outputs.size()) - 1) << "the calls did not overlap";
    for (const TestRecord &output : outputs)
        EXPECT_EQ(output, expected);
}

INSTANTIATE_TEST_SUITE_P(Glimra, EveryExport, ::testing::ValuesIn(allExportCalls()),
                         [](const auto &info) { return exportCallName(info.param); });

// A record fault: the records that reach the export and the output storage
// that must stay as it was.
struct RecordFault {
    const char *name;
    int outputWidth;
    int outputHeight;
    // Takes both pointers by reference, so a fault can replace a pointer itself as well as change
    // the record behind it. It runs after the records are built and before the export is called.
    void (*spoil)(const TFImage *&input, TFImage *&output);
};

void PrintTo(const RecordFault &fault, std::ostream *out) { *out << fault.name; }

// The size mismatches have an empty spoil function, as their fault lies in the output size alone.
// The const_cast entries may write through the pointer because the test passes them a record that
// is not const.
const RecordFault recordFaults[] = {
    {"NullInput", 20, 10, [](const TFImage *&input, TFImage *&) { input = nullptr; }},
    {"NullOutput", 20, 10, [](const TFImage *&, TFImage *&output) { output = nullptr; }},
    {"NullInputPixels", 20, 10,
     [](const TFImage *&input, TFImage *&) { const_cast<TFImage *>(input)->pixels = nullptr; }},
    {"NullOutputPixels", 20, 10,
     [](const TFImage *&, TFImage *&output) { output->pixels = nullptr; }},
    {"ZeroWidth", 20, 10,
     [](const TFImage *&input, TFImage *&output) {
         const_cast<TFImage *>(input)->width = output->width = 0;
     }},
    {"ZeroHeight", 20, 10,
     [](const TFImage *&input, TFImage *&output) {
         const_cast<TFImage *>(input)->height = output->height = 0;
     }},
    {"NegativeWidth", 20, 10,
     [](const TFImage *&input, TFImage *&output) {
         const_cast<TFImage *>(input)->width = output->width = -20;
     }},
    {"NegativeHeight", 20, 10,
     [](const TFImage *&input, TFImage *&output) {
         const_cast<TFImage *>(input)->height = output->height = -10;
     }},
    {"OutputNarrower", 19, 10, [](const TFImage *&, TFImage *&) {}},
    {"OutputShorter", 20, 9, [](const TFImage *&, TFImage *&) {}},
    {"OutputWider", 21, 10, [](const TFImage *&, TFImage *&) {}},
    {"OutputTransposed", 10, 20, [](const TFImage *&, TFImage *&) {}},
    // Sizes whose byte count overflows 32 bits; the arrays are far smaller,
    // so reading as much as the sizes claim would crash.
    {"ByteCountOverflows", 20, 10,
     [](const TFImage *&input, TFImage *&output) {
         // 46341 * 46341 = 2147488281 pixels, already above the largest 32-bit int. Times 4 that
         // is 8589953124 bytes, which cut to 32 bits would look like a harmless 18532.
         const_cast<TFImage *>(input)->width = output->width = 46341;
         const_cast<TFImage *>(input)->height = output->height = 46341;
     }},
    {"ByteCountJustAboveLimit", 20, 10,
     [](const TFImage *&input, TFImage *&output) {
         // 536870912 * 4 = 2147483648 bytes, exactly one more than a signed 32-bit integer holds.
         const_cast<TFImage *>(input)->width = output->width = 536870912;
         const_cast<TFImage *>(input)->height = output->height = 1;
     }},
};

class RecordFaults : public ::testing::TestWithParam<std::tuple<ExportCall, RecordFault>> {};

TEST_P(RecordFaults, CallReturnsAndLeavesTheOutputUntouched)
{
    const auto &[exportCall, fault] = GetParam();
    TestRecord input = testScene(20, 10);
    TestRecord output(fault.outputWidth, fault.outputHeight, sentinel);
    // Copied before the fault is applied, so it keeps the original pixels.
    const TestRecord untouched = output;
    const TFImage *inputArgument = input.get();
    TFImage *outputArgument = output.get();
    fault.spoil(inputArgument, outputArgument);

    exportCall.call(inputArgument, outputArgument);

    // By now a fault may have changed the width, height or pixel pointer of output, so pixel
    // arrays are compared here and the guard words are checked separately.
    EXPECT_EQ(output.pixels(), untouched.pixels());
    EXPECT_TRUE(output.guardsIntact());
    EXPECT_TRUE(input.guardsIntact());
}

INSTANTIATE_TEST_SUITE_P(Glimra, RecordFaults,
                         ::testing::Combine(::testing::ValuesIn(allExportCalls()),
                                            ::testing::ValuesIn(recordFaults)),
                         [](const auto &info) {
                             // GoogleTest wants unique names of letters, digits and underscores,
                             // so both halves are needed and fault names must keep to those
                             // characters.
                             return exportCallName(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name;
                         });

// Calls the library rejects with an error of its own; the export catches it.
struct LibraryError {
    const char *name;
    int width;
    int height;
    void (*call)(const TFImage *input, TFImage *output);
};

void PrintTo(const LibraryError &error, std::ostream *out) { *out << error.name; }

// The circle entries use the integer division height / 4, which gives 0 for 1, 2 and 3 rows. The
// contour entries pass a negative last argument, once -1 and once the lowest 32-bit value.
const LibraryError libraryErrors[] = {
    // Fewer than 4 rows make the minimum centre distance 0.
    {"HoughCirclesOneRow", 40, 1,
     [](const TFImage *in, TFImage *out) { glimra().houghCircles(in, out); }},
    {"HoughCirclesTwoRows", 40, 2,
     [](const TFImage *in, TFImage *out) { glimra().houghCircles(in, out); }},
    {"HoughCirclesThreeRows", 40, 3,
     [](const TFImage *in, TFImage *out) { glimra().houghCircles(in, out); }},
    {"ContoursNegativeEpsilon", 40, 30,
     [](const TFImage *in, TFImage *out) { glimra().contours(in, out, 100, 1, 1, -1); }},
    {"ContoursMostNegativeEpsilon", 40, 30,
     [](const TFImage *in, TFImage *out) { glimra().contours(in, out, 100, 0, 1, INT32_MIN); }},
};

class LibraryErrors : public ::testing::TestWithParam<LibraryError> {};

TEST_P(LibraryErrors, AreCaughtAndLeaveTheOutputUntouched)
{
    const LibraryError &error = GetParam();
    // Black ground for the white rectangle that follows. In the pictures of one to three rows the
    // rectangle starts below the last row, so they stay black.
    TestRecord input(error.width, error.height, grey(0));
    input.fillRect(5, 5, 25, 20, grey(255)); // a region, so there is a contour to approximate
    TestRecord output(error.width, error.height, sentinel);
    error.call(input.get(), output.get());
    EXPECT_EQ(output, TestRecord(error.width, error.height, sentinel));
}

INSTANTIATE_TEST_SUITE_P(Glimra, LibraryErrors, ::testing::ValuesIn(libraryErrors),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
