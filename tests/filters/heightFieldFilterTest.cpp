// The filters over whole height fields: 16-bit and float maps filtered at
// their own precision, measured against the real library's 8-bit result on
// the same picture.
#include "filters/heightFieldFilter.h"

#include "tests/kestrov/kestrovLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

constexpr int kWidth = 83, kHeight = 61; // neither a whole strip nor a whole tile

// Relief, steps and noise spanning exactly 0 to 255, so a float map made
// from it has the 8-bit picture's full range as its own.
Picture relief()
{
    Picture p = depthLike(kWidth, kHeight);
    p.at(0, 0) = grey(0);
    p.at(kWidth - 1, kHeight - 1) = grey(255);
    return p;
}

HeightField fieldOf(const Picture &picture, SampleDepth depth, double scale = 1, double offset = 0)
{
    HeightField field;
    field.width = picture.record.width;
    field.height = picture.record.height;
    field.depth = depth;
    for (TFColor32 p : picture.pixels) {
        const int level = channel(p, 16);
        switch (depth) {
        case SampleDepth::U8: field.heights.push_back(std::uint8_t(level)); break;
        case SampleDepth::U16: field.wide.push_back(std::uint16_t(level * 257)); break;
        case SampleDepth::F32: field.real.push_back(float(offset + scale * level)); break;
        }
    }
    return field;
}

FilterCall exportCall(const HeightFilterRequest &r)
{
    switch (r.filter) {
    case HeightFilter::Invert: return {"invert"};
    case HeightFilter::Blur: return blur(r.mode, r.radius);
    case HeightFilter::Bilateral: return bilateral(r.domainSigma, r.rangeSigma);
    }
    return {"invert"};
}

HeightFilterRequest blurRequest(int mode, int radius)
{
    return {.filter = HeightFilter::Blur, .mode = mode, .radius = radius};
}

HeightFilterRequest bilateralRequest(float domain, float range)
{
    return {.filter = HeightFilter::Bilateral, .domainSigma = domain, .rangeSigma = range};
}

struct FilterCase {
    const char *name;
    HeightFilterRequest request;
};

std::ostream &operator<<(std::ostream &out, const FilterCase &c) { return out << c.name; }

class FullPrecision : public testing::TestWithParam<FilterCase> {};

// The same picture at 8 bits, at 16 bits (x 257) and as floats over 0 to
// 255 scaled into metres: the 8-bit field gets the library's own bytes,
// the others the same heights within about a level, and the 16-bit one
// keeps heights between the 8-bit steps.
TEST_P(FullPrecision, MatchesTheLibrarysEightBitResult)
{
    const HeightFilterRequest &request = GetParam().request;
    const Picture picture = relief();
    const Picture expected = exportCall(request).on(picture);
    const bool invert = request.filter == HeightFilter::Invert;

    const HeightField bytes = filterHeightField(fieldOf(picture, SampleDepth::U8), request);
    ASSERT_EQ(bytes.depth, SampleDepth::U8);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
        ASSERT_EQ(bytes.heights[i], channel(expected.pixels[i], 16)) << "sample " << i;

    const HeightField wide = filterHeightField(fieldOf(picture, SampleDepth::U16), request);
    ASSERT_EQ(wide.depth, SampleDepth::U16);
    ASSERT_EQ(wide.wide.size(), picture.pixels.size());
    double worst = 0;
    std::size_t between = 0;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        worst = std::max(worst, std::abs(wide.wide[i] / 257.0 - channel(expected.pixels[i], 16)));
        between += wide.wide[i] % 257 != 0;
    }
    EXPECT_LE(worst, invert ? 0.0 : 1.0);
    if (invert)
        EXPECT_EQ(between, 0u);
    else
        EXPECT_GT(between, picture.pixels.size() / 2) << "the 16-bit result kept 8 bits";

    // A float map from -40 m, 0.25 m a level.
    const HeightField real =
        filterHeightField(fieldOf(picture, SampleDepth::F32, 0.25, -40), request);
    ASSERT_EQ(real.depth, SampleDepth::F32);
    ASSERT_EQ(real.real.size(), picture.pixels.size());
    worst = 0;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const float h = real.real[i];
        ASSERT_TRUE(h >= -40.0f && h <= 23.75f) << "sample " << i << " at " << h;
        worst = std::max(worst, std::abs((h + 40.0) / 0.25 - channel(expected.pixels[i], 16)));
    }
    EXPECT_LE(worst, invert ? 1e-4 : 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, FullPrecision,
    testing::Values(FilterCase{"Invert", HeightFilterRequest{}},
                    FilterCase{"Fast", blurRequest(0, 7)},
                    FilterCase{"FastAnisotropic", blurRequest(1, 9)},
                    FilterCase{"AnisotropicWide", blurRequest(1, 40)},
                    FilterCase{"Gaussian", blurRequest(2, 12)},
                    FilterCase{"BilateralDefault", bilateralRequest(3, 0.1f)},
                    FilterCase{"BilateralNarrow", bilateralRequest(1.5f, 0.02f)},
                    FilterCase{"BilateralWideDomain", bilateralRequest(20, 0.3f)},
                    FilterCase{"BilateralWideRange", bilateralRequest(4, 5)},
                    FilterCase{"BilateralPlainGaussian", bilateralRequest(2, 100)}),
    [](const testing::TestParamInfo<FilterCase> &info) { return std::string(info.param.name); });

// Heights of a float map away from 0..255: invert mirrors them within
// their own range.
TEST(FloatHeightField, InvertMirrorsWithinItsRange)
{
    HeightField field;
    field.width = 3;
    field.height = 2;
    field.depth = SampleDepth::F32;
    field.real = {1200.5f, 1187.25f, 1300.0f, 1250.0f, 1199.0f, 1187.25f};
    const HeightField inverted = filterHeightField(field, HeightFilterRequest{});
    const std::vector<float> expected = {1286.75f, 1300.0f, 1187.25f, 1237.25f, 1288.25f, 1300.0f};
    EXPECT_EQ(inverted.real, expected);
}

// Out-of-range parameters give what the nearest meaningful one gives, and
// the lower bounds the map unchanged, on a 16-bit map as on an 8-bit one.
TEST(HeightFieldFilterParameters, ClampLikeTheExports)
{
    HeightField field = fieldOf(relief(), SampleDepth::U16);
    for (std::size_t i = 0; i < field.wide.size(); i += 3)
        field.wide[i] = std::uint16_t(field.wide[i] + 100); // between the 8-bit steps
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char *name;
        HeightFilterRequest given, same;
    };
    const Case cases[] = {
        {"mode below 0", blurRequest(-3, 6), blurRequest(0, 6)},
        {"mode above 2", blurRequest(9, 6), blurRequest(2, 6)},
        {"radius above 10000", blurRequest(2, 1 << 30), blurRequest(2, 10000)},
        {"range sigma above 10000", bilateralRequest(2, 1e9f), bilateralRequest(2, 1e4f)},
        {"domain sigma above 1000", bilateralRequest(5000, 0.2f), bilateralRequest(1000, 0.2f)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(filterHeightField(field, c.given).wide, filterHeightField(field, c.same).wide)
            << c.name;
    const HeightFilterRequest unchanged[] = {
        blurRequest(1, -5),          blurRequest(0, 0),        bilateralRequest(-1, 0.2f),
        bilateralRequest(nan, 0.2f), bilateralRequest(3, nan), bilateralRequest(3, -2),
    };
    for (const HeightFilterRequest &r : unchanged)
        EXPECT_EQ(filterHeightField(field, r).wide, field.wide)
            << "blur " << r.radius << ", bilateral " << r.domainSigma << " / " << r.rangeSigma;
}

TEST(HeightFieldFilterErrors, RefusedWithAReason)
{
    HeightField shortField;
    shortField.width = 4;
    shortField.height = 4;
    shortField.depth = SampleDepth::U16;
    shortField.wide.assign(15, 0);
    EXPECT_THROW(filterHeightField(shortField, blurRequest(0, 3)), std::invalid_argument);

    HeightField undefined;
    undefined.width = 2;
    undefined.height = 1;
    undefined.depth = SampleDepth::F32;
    undefined.real = {1.0f, std::numeric_limits<float>::quiet_NaN()};
    try {
        filterHeightField(undefined, blurRequest(0, 3));
        ADD_FAILURE() << "a map with an undefined sample was filtered";
    } catch (const std::invalid_argument &e) {
        EXPECT_NE(std::string(e.what()).find("1 undefined"), std::string::npos) << e.what();
    }
}

} // namespace
