// Edge-preserving smoothing by the recursive domain-transform filter
// (Gastal and Oliveira 2011), three iterations of a horizontal then a
// vertical pass. Distances grow with the largest channel difference between
// neighbours, so a step between two surfaces is not smoothed across while
// each surface is. Borders by replication; cost independent of sigma.
#pragma once

#include "record/tfimage.h"

namespace kestrov {

// Fixed edge sensitivity: the range sigma of the transform, in units of the
// full grey range. A step well above 0.1 * 255 levels is kept.
inline constexpr double kEdgeSigma = 0.1;

// Smooths `in` into `out` (same size, may be the same record) with spatial
// sigma `sigma`; the edges are measured on `in`.
void domainTransformBlur(const TFImage &in, TFImage &out, double sigma);
// The same on a row-major float plane (in may be out), a step of
// kEdgeSigma * range counting as the picture's step of kEdgeSigma * 255.
void domainTransformPlane(const float *in, float *out, int width, int height, double sigma,
                          double range);

} // namespace kestrov
