// The anisotropic blur on one core and on several: the two go through the
// picture in different orders and must give the same picture, within a
// level of the transform computed plainly.
#include "domainTransformReference.h"
#include "kestrov/domainTransform.h"
#include "kestrov/parallelFor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Calls domainTransformBlur directly, with a limit of one thread and then of four, and requires
// identical pixels. The one-thread result is also measured against the double-precision reference.
// Each Case gives a picture size and a radius, which the fixture's blur reads from the test
// parameter.
struct Case {
    int width, height, radius;
};

class KestrovAnisotropicThreads : public testing::TestWithParam<Case> {
protected:
    void TearDown() override { kestrov::setThreadLimit(0); }

    // Takes the pixels by value, so the caller's input stays intact for the next run and for the
    // reference.
    std::vector<TFColor32> blur(std::vector<TFColor32> pixels, int threads)
    {
        const auto [w, h, radius] = GetParam();
        kestrov::setThreadLimit(threads);
        TFImage record{w, h, pixels.data()};
        // Source and destination are the same record, so this filters in place. Dividing by 3.0
        // keeps the fraction: radius 250 gives 83.33, as in the reference call.
        kestrov::domainTransformBlur(record, record, radius / 3.0);
        return pixels;
    }
};

TEST_P(KestrovAnisotropicThreads, OneCoreGivesThePictureOfSeveral)
{
    const auto [w, h, radius] = GetParam();
    const std::vector<TFColor32> in = steppedColours(w, h, 11);
    std::vector<TFColor32> one = blur(in, 1);
    EXPECT_EQ(one, blur(in, 4));
    // TFImage holds a non-const pointer, hence the cast; the reference only reads through it.
    TFImage input{w, h, const_cast<TFColor32 *>(in.data())}, output{w, h, one.data()};
    EXPECT_LT(largestDifference(output, referenceDomainTransform(input, radius / 3.0)), 1.0);
}

INSTANTIATE_TEST_SUITE_P(, KestrovAnisotropicThreads,
                         testing::Values(Case{150, 90, 3}, Case{150, 90, 250}, Case{64, 64, 60},
                                         Case{33, 47, 60}, Case{7, 40, 30}, Case{40, 7, 30},
                                         Case{1, 30, 60}, Case{30, 1, 60}),
                         [](const testing::TestParamInfo<Case> &info) {
                             // The radius keeps names unique, since 150x90 appears with both 3 and
                             // 250.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height) + "_radius" +
                                    std::to_string(info.param.radius);
                         });

} // namespace
