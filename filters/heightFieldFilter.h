// The program's filters over a whole height field at its own precision:
// 16-bit and float maps go through Kestrov's kernels as floats and come
// back at their depth, so no filter drops them to 256 levels.
#pragma once

#include "heightfield/heightField.h"

enum class HeightFilter { Invert, Blur, Bilateral };

struct HeightFilterRequest {
    HeightFilter filter = HeightFilter::Invert;
    int mode = 0;            // Blur: 0 Fast, 1 Fast anisotropic, 2 Gaussian
    int radius = 0;          // Blur: pixels, sigma = radius / 3
    float domainSigma = 3;   // Bilateral: pixels
    float rangeSigma = 0.1f; // Bilateral: 1.0 = the full height range of the depth
};

// The filtered field, same size and depth as source; parameters are clamped
// as the C exports clamp them. Invert gives 255 - h for integer depths in
// height units (65535 - s for 16-bit samples) and (max + min) - h for float
// maps. An 8-bit field gets the C exports' bytes; a 16-bit one keeps the
// heights between the 8-bit steps, rounded to the nearest sample; a float
// one stays within its own range, which is its full range for the range
// sigma and the anisotropic blur's edges. Throws std::invalid_argument for
// a field whose samples do not match its size or a float map with samples
// that are not finite.
HeightField filterHeightField(const HeightField &source, const HeightFilterRequest &request);
