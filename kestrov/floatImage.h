// Working picture of the filters: four float channels per pixel, stored as
// vertical strips of kStripPixels columns. Within a strip a row is
// kStripFloats contiguous floats, so a column pass works on a strip in
// place with full vectors, and a row pass transposes one 16 x 16 tile at a
// time into lanes.
#pragma once

#include "record/tfimage.h"

#include <cstddef>
#include <memory>

namespace kestrov {

inline constexpr int kChannels = 4;
inline constexpr int kStripPixels = 16;
inline constexpr int kStripFloats = kStripPixels * kChannels;

struct ReleaseFloats {
    std::size_t bytes = 0; // of a large block, 0 for a small one
    void operator()(float *p) const;
};
using Floats = std::unique_ptr<float[], ReleaseFloats>;
// Uninitialised; large blocks on huge pages where the system offers them,
// so first touch faults once per 2 MB instead of once per 4 KB, and the
// last few released are kept for the next call of a similar size.
Floats allocateFloats(std::size_t count);

struct FloatImage {
    int width = 0;
    int height = 0;
    int strips = 0;
    int paddedHeight = 0; // rows rounded up to whole tiles
    Floats data;

    // Contents undefined until written.
    FloatImage(int width, int height);
    float *strip(int s)
    {
        return data.get() + std::size_t(s) * std::size_t(paddedHeight) * kStripFloats;
    }
    const float *strip(int s) const
    {
        return data.get() + std::size_t(s) * std::size_t(paddedHeight) * kStripFloats;
    }
    float *pixel(int x, int y)
    {
        return strip(x / kStripPixels) + std::size_t(y) * kStripFloats +
               std::size_t(x % kStripPixels) * kChannels;
    }
};

// Rows firstRow..firstRow+15 of a record as the lanes of a row pass (see
// linePasses.h), all four channels; rows past the picture repeat its last.
void loadRows(const TFImage &record, int firstRow, float *lanes);
// Strip s of a filtered picture into the record, rounded to the nearest
// level and clamped to 0..255.
void storeStrip(const float *strip, int s, TFImage &record);

} // namespace kestrov
