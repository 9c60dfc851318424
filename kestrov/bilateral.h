// Bilateral smoothing of red, green and blue, each channel on its own: a
// pixel becomes the mean of its neighbours weighted by a Gaussian of their
// distance (domain sigma, pixels) times a Gaussian of their level difference
// (range sigma, levels). Alpha is kept. Borders by replication.
//
// Computed as range layers (Durand and Dorsey): for level samples v the
// normalised Gaussian of the range-weighted picture, interpolated cubically
// at each pixel's own level. Layers are spaced finely enough for the result
// to stay within a level of the direct sum on depth maps; grey pictures
// (red = green = blue) are smoothed once for all three channels. Up to
// domain sigma 12 the layers are made tile by tile, only those near the
// levels of each tile, summed on cells of up to 0.8 sigma (a whole sigma
// for narrow range sigmas) over windows that keep the pixel noise from
// folding into the coarse grid. Small domain sigmas (below 1.1 to 2.5, by
// the range sigma) take the direct sum itself, over a window that narrows
// with the range sigma; range sigmas past twice the grey range take two
// layers interpolated linearly, and past 40 times the grey range, where the
// range weights are all but 1, the plain Gaussian.
#pragma once

#include "record/tfimage.h"

namespace kestrov {

// domainSigma in pixels, rangeSigma in levels; both already clamped.
void bilateralSmooth(const TFImage &in, TFImage &out, double domainSigma, double rangeSigma);
// One row-major float plane (in may be out), rangeSigma in its units and
// `range` its full range: range layers over the span of its samples, or
// the plain Gaussian from 40 ranges on, as for levels.
void bilateralSmoothPlane(const float *in, float *out, int width, int height, double domainSigma,
                          double rangeSigma, double range);

} // namespace kestrov
