#include "boxBlur.h"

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
    const double m = (12.0 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) /
                     (-4.0 * lower - 4.0);
    const int lowerCount = int(std::lround(std::clamp(m, 0.0, double(passes))));
    std::array<int, 3> radii{};
    for (int i = 0; i < passes; ++i)
        radii[i] = ((i < lowerCount ? lower : upper) - 1) / 2;
    return radii;
}

namespace {

// One running-sum box of radius r over the padded line, written to x.
template <int L>
void boxPass(const float *padded, int pad, int n, int r, float *x)
{
    const float scale = 1.0f / float(2 * r + 1);
    float sum[L];
    const float *centre = padded + std::size_t(pad) * L;
    for (int l = 0; l < L; ++l)
        sum[l] = 0;
    for (int j = -r; j <= r; ++j)
        for (int l = 0; l < L; ++l)
            sum[l] += centre[std::ptrdiff_t(j) * L + l];
    for (int i = 0; i < n; ++i) {
        const float *enter = centre + std::ptrdiff_t(i + r + 1) * L;
        const float *leave = centre + std::ptrdiff_t(i - r) * L;
        float *y = x + std::size_t(i) * L;
        for (int l = 0; l < L; ++l) {
            y[l] = sum[l] * scale;
            sum[l] += enter[l] - leave[l];
        }
    }
}

} // namespace

void boxGaussian(FloatImage &image, double sigma)
{
    const std::array<int, 3> radii = boxRadiiFor(sigma);
    auto line = [&]<int L>(float *x, int n, int) {
        for (int r : radii) {
            if (r == 0)
                continue;
            // The running sum reads up to r + 1 past the end.
            const int pad = r + 1;
            float *padded = scratch(std::size_t(n + 2 * pad) * L);
            padReplicate<L>(x, n, pad, padded);
            boxPass<L>(padded, pad, n, r, x);
        }
    };
    forEachRow(image, line);
    forEachColumnStrip(image, line);
}

} // namespace kestrov
