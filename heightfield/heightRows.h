// One row of a height field as the 32-bit floats the writers store, at any
// sample depth, for writers that stream the grid row by row; and the range
// of those floats.
#pragma once

#include "heightField.h"

// Fills out[0 .. width) with heightFloat(column, row).
void heightRowFloats(const HeightField &field, int row, float *out);

struct HeightRange {
    float low, high;
};
// The lowest and highest heightFloat of a field that is not empty.
HeightRange heightRange(const HeightField &field);
