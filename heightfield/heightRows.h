// One row of a height field as the 32-bit floats the writers store, at any
// sample depth, for writers that stream the grid row by row.
#pragma once

#include "heightfield/heightField.h"

// Fills out[0 .. width) with heightFloat(column, row).
void heightRowFloats(const HeightField &field, int row, float *out);
