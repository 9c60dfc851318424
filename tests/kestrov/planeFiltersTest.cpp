// The float-plane interface on one core and on several, in place and not:
// the same plane every way, within the input's own range, at sizes that
// are not whole strips or tiles, down to a single row or column.
#include "kestrov/planeFilters.h"
#include "kestrov/parallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Runs float-plane filters under different thread limits and compares the results bit for bit.
// Each Case names a filter and a plane size; filterNamed fixes the other parameters, so one test
// body serves them all on the input that relief builds. The thread limit outlives a single call,
// so the fixture resets it after each case. A separate test passes unusable planes and expects
// exceptions.
struct Case {
    const char *filter;
    int width, height;
};

using PlaneFilter = std::function<void(const float *, float *, int, int)>;

// Takes a std::string so that == compares text and not pointers. Any name but the first three
// falls through to the bilateral filter, so a new filter needs its branch before the last return.
PlaneFilter filterNamed(const std::string &name)
{
    // Being constexpr, it can be used in the lambdas below without a capture.
    constexpr double range = 65535;
    if (name == "fast")
        return [](const float *in, float *out, int w, int h) {
            kestrov::blurPlane(in, out, w, h, 0, 30, range);
        };
    if (name == "anisotropic")
        return [](const float *in, float *out, int w, int h) {
            kestrov::blurPlane(in, out, w, h, 1, 30, range);
        };
    if (name == "gaussian")
        return [](const float *in, float *out, int w, int h) {
            kestrov::blurPlane(in, out, w, h, 2, 30, range);
        };
    return [](const float *in, float *out, int w, int h) {
        kestrov::bilateralPlane(in, out, w, h, 2.5f, 0.05f, range);
    };
}

// 16-bit relief with a step and fine noise.
std::vector<float> relief(int w, int h)
{
    std::vector<float> plane(std::size_t(w) * std::size_t(h));
    // Values run from about 11000 to 44300, inside the 16-bit range. The noise is a remainder of
    // 0..300 computed from x and y, so the plane is the same on every run. At width 1 no x exceeds
    // w / 2 and the step is absent.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            plane[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
                float(20000 + 9000 * std::sin(x * 0.13) * std::cos(y * 0.09) +
                      (x > w / 2 ? 15000 : 0) + (x * 7919 + y * 104729) % 301);
    return plane;
}

class KestrovPlane : public testing::TestWithParam<Case> {
protected:
    // Runs even when an ASSERT leaves the test early, so a limit of 4 does not carry over to the
    // next test.
    void TearDown() override { kestrov::setThreadLimit(0); }
};

TEST_P(KestrovPlane, SameEveryWayAndWithinTheInputsRange)
{
    const auto [name, w, h] = GetParam();
    const PlaneFilter filter = filterNamed(name);
    const std::vector<float> in = relief(w, h);
    // inPlace starts as a copy of the input because it is both source and destination.
    std::vector<float> one(in.size()), several(in.size()), inPlace = in;
    kestrov::setThreadLimit(1);
    filter(in.data(), one.data(), w, h);
    kestrov::setThreadLimit(4);
    filter(in.data(), several.data(), w, h);
    filter(inPlace.data(), inPlace.data(), w, h);
    // Exact equality of floats: dividing the work among threads must not change even the rounding.
    EXPECT_EQ(one, several);
    EXPECT_EQ(one, inPlace);
    const auto [low, high] = std::minmax_element(in.begin(), in.end());
    // A weighted mean cannot leave the range of its inputs; the half level leaves room for
    // rounding.
    for (float v : one)
        ASSERT_TRUE(v >= *low - 0.5f && v <= *high + 0.5f) << v;
    // A single pixel has no neighbour to mix with, so the 1 x 1 case may return its input.
    if (w * h > 1) {
        EXPECT_NE(one, in) << "nothing was filtered";
    }
}

INSTANTIATE_TEST_SUITE_P(, KestrovPlane,
                         testing::Values(Case{"fast", 150, 90}, Case{"fast", 1, 30},
                                         Case{"anisotropic", 150, 90}, Case{"anisotropic", 30, 1},
                                         Case{"gaussian", 65, 70}, Case{"gaussian", 1, 1},
                                         Case{"bilateral", 150, 90}, Case{"bilateral", 1, 30},
                                         Case{"bilateral", 70, 65}),
                         [](const testing::TestParamInfo<Case> &info) {
                             return std::string(info.param.filter) + "_" +
                                    std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST(KestrovPlaneErrors, UnusablePlanesAreRefused)
{
    std::vector<float> plane = {1.0f, NAN, 3.0f, 4.0f};
    EXPECT_THROW(kestrov::blurPlane(plane.data(), plane.data(), 2, 2, 0, 3, 255),
                 std::invalid_argument);
    // Replaces the NaN, so the next two calls are refused for their own reasons: a width of 0,
    // then a last argument of 0.
    plane[1] = 2.0f;
    EXPECT_THROW(kestrov::bilateralPlane(plane.data(), plane.data(), 0, 2, 3, 0.1f, 255),
                 std::invalid_argument);
    EXPECT_THROW(kestrov::bilateralPlane(plane.data(), plane.data(), 2, 2, 3, 0.1f, 0),
                 std::invalid_argument);
}

} // namespace
