// Whole-field operations at any sample depth: the range of heights, the
// inversion --invert and the Invert filter give, and the 8-bit view the
// preview and the 8-bit filters work on.
#pragma once

#include "heightfield/heightField.h"

#include <cstdint>
#include <vector>

struct HeightRange {
    double low = 0;
    double high = 0;
};

// Lowest and highest height in height units, over the samples that have a
// height; 0, 0 for a field without one.
HeightRange heightRange(const HeightField &field);

// Integer depths: 255 - h in height units (65535 - s for 16-bit samples, so
// it stays exact); float maps: (max + min) - h in double, stored as float.
void invertHeights(HeightField &field);

// One grey byte per sample: 8-bit samples as they are, 16-bit s as s / 257
// rounded, float maps stretched from their lowest (0) to highest (255).
std::vector<std::uint8_t> byteView(const HeightField &field);

// "8-bit", "16-bit" or "32-bit float", as the status line shows it.
const char *depthName(SampleDepth depth);
