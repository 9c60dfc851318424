/*
 * Approximates a Gaussian with three successive box blurs along each line. boxRadiiFor turns sigma
 * into radii, and both entry points run BoxLines with them over rows and columns.
 */
#include "kestrov/boxBlur.h"

#include "kestrov/lineKernels.h"
#include "kestrov/linePasses.h"
#include "kestrov/planePasses.h"

#include <cmath>

namespace kestrov {

std::array<int, 3> boxRadiiFor(double sigma)
{
    constexpr int passes = 3;
    const double ideal = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    int lower = int(std::floor(ideal));
    // Widths must be odd so that a box has a centre pixel and a whole radius.
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m =
        (12.0 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) /
        (-4.0 * lower - 4.0);
    // For sigma 2, ideal is about 4.12, lower 3, upper 5 and m 1.5, which rounds to 2: radii 1, 1,
    // 2.
    const int lowerCount = int(std::lround(std::clamp(m, 0.0, double(passes))));
    std::array<int, 3> radii{};
    for (int i = 0; i < passes; ++i)
        radii[i] = ((i < lowerCount ? lower : upper) - 1) / 2;
    return radii;
}

namespace {

// The three boxes along one line of lanes.
struct BoxLines {
    std::array<int, 3> radii;
    void operator()(float *x, int n) const
    {
        // Radius 0 means a box one pixel wide, which changes nothing.
        for (int r : radii)
            if (r > 0)
                boxLine(x, n, r);
    }
};

} // namespace

void boxGaussian(const TFImage &in, TFImage &out, double sigma)
{
    const BoxLines boxes{boxRadiiFor(sigma)};
    auto line = [&](float *x, int n, int) { boxes(x, n); };
    FloatImage work(in.width, in.height);
    filterSeparably(in, out, work, line, line);
}

void boxGaussianPlane(const float *in, float *out, int width, int height, double sigma)
{
    const BoxLines boxes{boxRadiiFor(sigma)};
    filterPlaneSeparably(in, out, width, height, boxes, boxes);
}

} // namespace kestrov
