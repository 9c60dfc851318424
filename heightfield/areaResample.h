// A smaller map by area averaging: each new pixel is the mean of the old
// samples its area covers, weighted by the part covered, samples without a
// height left out (a new pixel over none of them has none either).
#pragma once

#include "heightfield/heightField.h"

// The size a map of width x height becomes at factor (1 or more):
// round(width / factor) x round(height / factor), at least 1 x 1.
int resampledLength(int length, double factor);

// The map at 1 / factor of its size. 8 and 16-bit maps keep their depth,
// their means rounded to the nearest level, so their height scale stays;
// float maps keep the mean. The georeference's pixel sizes grow with the
// pixels. Throws std::invalid_argument for a factor below 1.
HeightField downsampled(const HeightField &map, double factor);
