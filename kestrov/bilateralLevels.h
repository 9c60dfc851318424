// One channel of a picture as levels, and the four ways of smoothing it
// that the bilateral filter chooses between by cost. Each returns the
// smoothed levels as width x height floats; sigmaS in pixels, sigmaR in
// levels.
#pragma once

#include "kestrov/floatImage.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace kestrov {

using Levels = std::vector<std::uint8_t>;

// Layer spacing as a fraction of the range sigma; finer costs time, coarser
// costs accuracy at the interpolation between layers.
constexpr double kLayerSpacing = 0.7;
// The same for the tiled sum below kNarrowLevels.
constexpr double kNarrowSpacing = 1.0;
constexpr double kNarrowLevels = 8.0;

// From this range sigma on (twice the grey range), two layers at 0 and 255
// interpolated linearly stay within a few hundredths of a level of the
// exact sum, measured on depth maps at domain sigmas 0.3 to 8.
inline constexpr double kTwoLayerLevels = 510.0;

// From this range sigma on (40 times the grey range) the range weights of
// levels 255 apart differ from 1 by under 3.2e-4, which moves a mean by
// under 0.05 level: the plain Gaussian of the levels is the sum.
inline constexpr double kGaussianLevels = 10200.0;

// Keys' cubic convolution kernel: each pixel's value is interpolated from
// the four layers nearest its level, exact for quadratics in the level.
inline double cubicWeight(double t)
{
    t = std::abs(t);
    if (t < 1.0)
        return (1.5 * t - 2.5) * t * t + 1.0;
    if (t < 2.0)
        return ((-0.5 * t + 2.5) * t - 4.0) * t + 2.0;
    return 0.0;
}

// Range layers over the whole picture, each blurred recursively: the cost
// does not grow with sigmaS.
Floats smoothLevels(const Levels &levels, int width, int height, double sigmaS, double sigmaR);
// The same for float samples from 0 to span, sigmaR in their units.
Floats smoothSamples(const float *values, int width, int height, double span, double sigmaS,
                     double sigmaR);
// The same, tile by tile with only the layers near each tile's levels.
Floats smoothLevelsTiled(const Levels &levels, int width, int height, double sigmaS, double sigmaR);
// The plain Gaussian, for range sigmas from kGaussianLevels on.
Floats smoothLevelsGaussian(const Levels &levels, int width, int height, double sigmaS);
// The direct weighted sum, for small sigmaS.
Floats smoothLevelsDirect(const Levels &levels, int width, int height, double sigmaS,
                          double sigmaR);

} // namespace kestrov
