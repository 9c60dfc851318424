// What each filter writes: invert's levels, the identity at radius 0,
// whole outputs of the input's size, uniform pictures kept uniform, and
// out-of-range parameters clamped.
#include "kestrovLibrary.h"

#include <chrono>
#include <limits>

namespace {

// Stands for memory no filter has written. The pictures compared against it come from depthLike,
// whose alpha is 255, so a result that keeps alpha can never equal this value with its alpha of
// 0x12.
constexpr TFColor32 kUntouched = 0x12345678;

TEST(KestrovInvert, InvertsRedGreenBlueAndKeepsAlpha)
{
    Picture in(3, 1);
    // In the first pixel 0x10, 0x20 and 0x30 become 0xEF, 0xDF and 0xCF, each 255 minus the level,
    // while alpha stays 0x80. The other two pixels take the levels to both ends of the range at
    // alpha 0 and 255.
    in.pixels = {0x80102030u, 0x00FFFFFFu, 0xFF000000u};
    const Picture out = FilterCall{"invert"}.on(in);
    EXPECT_EQ(out.pixels, (std::vector<TFColor32>{0x80EFDFCFu, 0x00000000u, 0xFFFFFFFFu}));
}

TEST(KestrovBlur, RadiusZeroReturnsTheInputInEveryMode)
{
    // Alpha is random here too, so a mode that forces it to 255 fails even when the colours are
    // right.
    const Picture in = noise(17, 9);
    for (int mode : {0, 1, 2})
        EXPECT_EQ(blur(mode, 0).on(in).pixels, in.pixels) << "mode " << mode;
}

struct Case {
    const char *name;
    FilterCall run;
};

class KestrovEveryFilter : public testing::TestWithParam<Case> {};

// The whole output, and nothing past it, is written at the input's size.
TEST_P(KestrovEveryFilter, FillsExactlyTheOutputRecord)
{
    for (auto [w, h] : {std::pair{1, 1}, {1, 40}, {40, 1}, {37, 23}}) {
        Picture in = depthLike(w, h);
        // The 16 extra pixels behind the picture catch writes past its end.
        std::vector<TFColor32> block(std::size_t(w) * h + 16, kUntouched);
        Picture out(w, h);
        // The record now points into the block, so the filter writes there and the vector inside
        // out is not looked at.
        out.record.pixels = block.data();
        GetParam().run(in, out);
        EXPECT_EQ(out.record.width, w);
        EXPECT_EQ(out.record.height, h);
        // One comparison checks both directions: a pixel inside the picture must have changed and
        // a pixel behind it must not. At 37 x 23 indices 0 to 850 must be written and 851 to 866
        // left alone.
        for (std::size_t i = 0; i < block.size(); ++i)
            ASSERT_EQ(block[i] == kUntouched, i >= std::size_t(w) * h)
                << w << "x" << h << " at " << i;
    }
}

TEST_P(KestrovEveryFilter, UniformPictureStaysUniform)
{
    const TFColor32 fill = 0xC8336699u;
    const Picture out = GetParam().run.on(Picture(29, 31, fill));
    // The exclusive or flips the colour bits and spares alpha: 0xC8336699 becomes 0xC8CC9966. The
    // choice hangs on the case's name, so renaming "Invert" in the list below would make this
    // expect the wrong picture.
    const TFColor32 expected = std::string(GetParam().name) == "Invert" ? fill ^ 0x00FFFFFFu : fill;
    for (TFColor32 p : out.pixels)
        ASSERT_EQ(p, expected);
}

INSTANTIATE_TEST_SUITE_P(
    , KestrovEveryFilter,
    testing::Values(Case{"Invert", {"invert"}}, Case{"Fast3", blur(0, 3)},
                    Case{"Fast250", blur(0, 250)}, Case{"Anisotropic3", blur(1, 3)},
                    Case{"Anisotropic250", blur(1, 250)}, Case{"Gaussian4", blur(2, 4)},
                    Case{"Gaussian250", blur(2, 250)}, Case{"Bilateral", bilateral(2.5f, 0.1f)},
                    Case{"BilateralWide", bilateral(5.0f, 100.0f)}),
    [](const auto &info) { return std::string(info.param.name); });

struct Clamp {
    const char *name;
    FilterCall given, same; // `given` must give what `same` gives
};

class KestrovClamping : public testing::TestWithParam<Clamp> {};

TEST_P(KestrovClamping, OutOfRangeActsAsTheNearestMeaningfulValue)
{
    const Picture in = depthLike(40, 30);
    // The time is read after the run returns, so an overlong run fails the test but is not cut
    // short.
    const auto start = std::chrono::steady_clock::now();
    const Picture got = GetParam().given.on(in);
    // A clamp that failed would loop over the huge value instead.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // Comparing with a second run instead of stored pixels ties the two parameters together and
    // leaves the filter's exact output free to change.
    EXPECT_EQ(got.pixels, GetParam().same.on(in).pixels);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The huge radii also catch a cut to 32 bits before clamping: the low 32 bits of 1 << 40 are all
// zero, which would act as radius 0 instead of 10000. NaN compares false with every bound, so it
// needs its own cases; it must act as the lower bound.
INSTANTIATE_TEST_SUITE_P(
    , KestrovClamping,
    testing::Values(Clamp{"NegativeRadius", blur(2, -7), blur(2, 0)},
                    Clamp{"HugeRadius", blur(0, std::int64_t(1) << 40), blur(0, 10000)},
                    Clamp{"HugeGaussianRadius", blur(2, std::numeric_limits<std::int64_t>::max()),
                          blur(2, 10000)},
                    Clamp{"NegativeMode", blur(-3, 9), blur(0, 9)},
                    Clamp{"LargeMode", blur(17, 9), blur(2, 9)},
                    Clamp{"NegativeDomain", bilateral(-2.0f, 0.3f), bilateral(0.0f, 0.3f)},
                    Clamp{"NaNDomain", bilateral(kNaN, 0.3f), bilateral(0.0f, 0.3f)},
                    Clamp{"HugeDomain", bilateral(1e30f, 0.3f), bilateral(1000.0f, 0.3f)},
                    Clamp{"ZeroRange", bilateral(3.0f, 0.0f), bilateral(3.0f, 1e-4f)},
                    Clamp{"NegativeRange", bilateral(3.0f, -1.0f), bilateral(3.0f, 1e-4f)},
                    Clamp{"NaNRange", bilateral(3.0f, kNaN), bilateral(3.0f, 1e-4f)},
                    Clamp{"InfiniteRange", bilateral(3.0f, kInf), bilateral(3.0f, 1e4f)}),
    [](const auto &info) { return std::string(info.param.name); });

// The lower bounds of the bilateral's sigmas leave the picture as it is.
TEST(KestrovClampingBounds, SmallestSigmasAreTheIdentity)
{
    // The clamping cases compare two runs with each other, so they would pass if both were wrong
    // in the same way. Here the lower bounds are held against the input itself.
    const Picture in = depthLike(40, 30);
    EXPECT_EQ(bilateral(0.0f, 0.3f).on(in).pixels, in.pixels);
    EXPECT_EQ(bilateral(3.0f, 1e-4f).on(in).pixels, in.pixels);
}

} // namespace
