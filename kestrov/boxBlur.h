// Fast Gaussian approximation: three box passes per axis by running sums,
// their widths chosen so the variances add up to sigma squared (Kovesi).
// Borders by replication; cost per pixel independent of sigma.
#pragma once

#include "record/tfimage.h"

#include <array>

namespace kestrov {

// Radii of the three boxes whose combined variance is closest to sigma^2.
std::array<int, 3> boxRadiiFor(double sigma);
// in and out of the same size; they may be the same record.
void boxGaussian(const TFImage &in, TFImage &out, double sigma);
// The same on a row-major float plane; in may be out.
void boxGaussianPlane(const float *in, float *out, int width, int height, double sigma);

} // namespace kestrov
