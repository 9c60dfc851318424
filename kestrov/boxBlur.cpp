#include "boxBlur.h"

#include "lineKernels.h"
#include "linePasses.h"

#include <cmath>

namespace kestrov {

std::array<int, 3> boxRadiiFor(double sigma)
{
    constexpr int passes = 3;
    const double ideal = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m =
        (12.0 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) /
        (-4.0 * lower - 4.0);
    const int lowerCount = int(std::lround(std::clamp(m, 0.0, double(passes))));
    std::array<int, 3> radii{};
    for (int i = 0; i < passes; ++i)
        radii[i] = ((i < lowerCount ? lower : upper) - 1) / 2;
    return radii;
}

void boxGaussian(const TFImage &in, TFImage &out, double sigma)
{
    const std::array<int, 3> radii = boxRadiiFor(sigma);
    auto line = [&](float *x, int n, int) {
        for (int r : radii)
            if (r > 0)
                boxLine(x, n, r);
    };
    FloatImage work(in.width, in.height);
    filterSeparably(in, out, work, line, line);
}

} // namespace kestrov
