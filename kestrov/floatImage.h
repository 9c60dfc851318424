// Working picture of the filters: float samples, channels interleaved per
// pixel, rows padded so column strips of kStripFloats can be filtered
// without a ragged tail.
#pragma once

#include "tfimage.h"

#include <cstddef>
#include <vector>

namespace kestrov {

inline constexpr int kStripFloats = 64;

struct FloatImage {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::size_t stride = 0; // floats per row, a multiple of kStripFloats
    std::vector<float> data;

    FloatImage(int width, int height, int channels);
    float *row(int y) { return data.data() + std::size_t(y) * stride; }
    const float *row(int y) const { return data.data() + std::size_t(y) * stride; }
};

// All four channels (blue, green, red, alpha) of a record.
FloatImage toFloat4(const TFImage &record);
// Rounds to the nearest level and clamps to 0..255.
void fromFloat4(const FloatImage &image, TFImage &record);

} // namespace kestrov
