/*
 * Converts one row of samples to floats in height units, testing the depth once per row and not
 * per sample. The caller must provide room for field.width floats and a row inside the field.
 */
#include "heightfield/heightRows.h"

void heightRowFloats(const HeightField &field, int row, float *out)
{
    const std::size_t start = field.index(0, row);
    const int width = field.width;
    switch (field.depth) {
    case SampleDepth::U8:
        for (int c = 0; c < width; ++c)
            out[c] = float(field.heights[start + std::size_t(c)]);
        break;
    case SampleDepth::U16:
        for (int c = 0; c < width; ++c)
            out[c] = float(field.wide[start + std::size_t(c)] / 257.0);
        break;
    case SampleDepth::F32:
        for (int c = 0; c < width; ++c)
            out[c] = field.real[start + std::size_t(c)];
        break;
    }
}
