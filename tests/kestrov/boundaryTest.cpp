// Misuse through the C interface never crashes the host and writes nothing.
#include "kestrovLibrary.h"

#include <cmath>

namespace {

// Fills output pictures before a run. Its four bytes all differ and none is 0 or 255, so a
// cleared, saturated or swapped channel shows up as a changed pixel.
constexpr TFColor32 kUntouched = 0x12345678;

// Names must match in full: "blur" gets no handle although "filterBlur" is a name that the tests
// below create.
TEST(KestrovBoundary, UnknownOrNullFilterNameGivesNoHandle)
{
    EXPECT_EQ(kestrov().createFilter("blur"), nullptr);
    EXPECT_EQ(kestrov().createFilter(""), nullptr);
    EXPECT_EQ(kestrov().createFilter(nullptr), nullptr);
}

TEST(KestrovBoundary, NullHandleIsIgnoredByEveryCall)
{
    const Kestrov &k = kestrov();
    // A well-formed record, so that the null handle is what gets the image call refused.
    Picture in(2, 2);
    EXPECT_EQ(k.setParameterImage(nullptr, "inImage", &in.record), 0);
    EXPECT_EQ(k.setParameterInteger(nullptr, "radius", 3), 0);
    EXPECT_EQ(k.setParameterFloat(nullptr, "domainSigma", 1.0f), 0);
    EXPECT_EQ(k.run(nullptr), 0);
    EXPECT_EQ(k.deleteFilter(nullptr), 0);
}

TEST(KestrovBoundary, UnknownParameterNullNameAndNullRecordAreRefused)
{
    const Kestrov &k = kestrov();
    KestrovFilter blur = k.createFilter("filterBlur");
    // Stops the test here on failure: a null handle makes the calls below return 0 as well, and
    // they would then pass without testing the names.
    ASSERT_NE(blur, nullptr);
    Picture in(2, 2);
    EXPECT_EQ(k.setParameterImage(blur, "picture", &in.record), 0);
    EXPECT_EQ(k.setParameterImage(blur, "inImage", nullptr), 0);
    EXPECT_EQ(k.setParameterImage(blur, nullptr, &in.record), 0);
    EXPECT_EQ(k.setParameterInteger(blur, "size", 3), 0);
    EXPECT_EQ(k.setParameterInteger(blur, nullptr, 3), 0);
    // A parameter of another type is unknown too.
    EXPECT_EQ(k.setParameterFloat(blur, "radius", 3.0f), 0);
    // A result of 1 shows that the handle outlived the refused calls.
    EXPECT_EQ(k.deleteFilter(blur), 1);
}

TEST(KestrovBoundary, DeletedHandleIsIgnored)
{
    const Kestrov &k = kestrov();
    KestrovFilter invert = k.createFilter("invert");
    // The old handle value is passed on after this, so the library has to tell a deleted handle
    // from a live one; a second delete returns 0.
    ASSERT_EQ(k.deleteFilter(invert), 1);
    Picture in(2, 2), out(2, 2, kUntouched);
    EXPECT_EQ(k.setParameterImage(invert, "inImage", &in.record), 0);
    EXPECT_EQ(k.run(invert), 0);
    EXPECT_EQ(k.deleteFilter(invert), 0);
    EXPECT_EQ(out.pixels[0], kUntouched);
}

// One faulty call of run: which images are handed over, and the size of the output. The input is 6
// by 5 in each case, so 5 by 5 is one column short and 6 by 6 one row too many.
struct Misuse {
    const char *name;
    bool giveIn, giveOut;
    int outWidth, outHeight;
};

class KestrovRunRefused : public testing::TestWithParam<Misuse> {};

// run without both images, or with an output of another size, writes nothing.
TEST_P(KestrovRunRefused, WritesNothing)
{
    const Misuse m = GetParam();
    const Kestrov &k = kestrov();
    for (const char *filter : {"invert", "filterBlur", "filtersmoothbilateral"}) {
        KestrovFilter handle = k.createFilter(filter);
        Picture in = depthLike(6, 5), out(m.outWidth, m.outHeight, kUntouched);
        if (m.giveIn)
            k.setParameterImage(handle, "inImage", &in.record);
        if (m.giveOut)
            k.setParameterImage(handle, "outImage", &out.record);
        // The result is left unchecked, so a filter that refuses this name still goes on to run.
        k.setParameterInteger(handle, "radius", 3);
        EXPECT_EQ(k.run(handle), 0) << filter;
        for (TFColor32 p : out.pixels)
            ASSERT_EQ(p, kUntouched) << filter;
        k.deleteFilter(handle);
    }
}

// The name becomes the test's suffix, so it must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(, KestrovRunRefused,
                         testing::Values(Misuse{"NoImages", false, false, 6, 5},
                                         Misuse{"NoInput", false, true, 6, 5},
                                         Misuse{"NoOutput", true, false, 6, 5},
                                         Misuse{"NarrowerOutput", true, true, 5, 5},
                                         Misuse{"TallerOutput", true, true, 6, 6}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(KestrovBoundary, RecordWithoutPixelsOrWithBadSizeIsNotRun)
{
    const Kestrov &k = kestrov();
    Picture out(2, 2, kUntouched);
    TFImage noPixels{2, 2, nullptr};
    // Points at real pixels, which leaves the width of -2 as the only fault.
    TFImage negative{-2, 2, out.pixels.data()};
    for (TFImage *bad : {&noPixels, &negative}) {
        KestrovFilter invert = k.createFilter("invert");
        // Whether the bad record is refused here or later is left open; only run has to return 0.
        k.setParameterImage(invert, "inImage", bad);
        k.setParameterImage(invert, "outImage", &out.record);
        EXPECT_EQ(k.run(invert), 0);
        k.deleteFilter(invert);
    }
    for (TFColor32 p : out.pixels)
        EXPECT_EQ(p, kUntouched);
}

} // namespace
