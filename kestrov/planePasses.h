// One float plane (a grey picture, a height field) as strips of
// kStripFloats columns, each of its lanes a column of its own: a line of
// the filters then carries 64 samples side by side where a picture's
// carries 16 pixels of four channels.
#pragma once

#include "kestrov/floatImage.h"
#include "kestrov/linePasses.h"
#include "kestrov/parallelFor.h"

#include <algorithm>
#include <cstddef>

namespace kestrov {

inline constexpr int kPlaneStrip = kStripFloats;

// 64 x 64 blocks between a strip and the lanes of a row block; rows past
// the picture repeat its last.
inline void stripToLanes(const float *strip, int firstRow, int rows, float *lanes, int columns)
{
    for (int r = 0; r < kPlaneStrip; ++r) {
        const float *row = strip + std::size_t(std::min(firstRow + r, rows - 1)) * kPlaneStrip;
        for (int j = 0; j < columns; ++j)
            lanes[std::size_t(j) * kPlaneStrip + std::size_t(r)] = row[j];
    }
}

inline void lanesToStrip(const float *lanes, int firstRow, float *strip, int columns)
{
    for (int r = 0; r < kPlaneStrip; ++r) {
        float *row = strip + std::size_t(firstRow + r) * kPlaneStrip;
        for (int j = 0; j < columns; ++j)
            row[j] = lanes[std::size_t(j) * kPlaneStrip + std::size_t(r)];
    }
}

// A row-major plane filtered into another (same size, may be the same) by
// rows(float *x, int n) along each block of 64 rows, then columns(float
// *x, int n) down each strip; borders are the line filters' own.
template <class RowLine, class ColumnLine>
void filterPlaneSeparably(const float *in, float *out, int width, int height, RowLine &&rows,
                          ColumnLine &&columns)
{
    constexpr int G = kPlaneStrip;
    const int strips = (width + G - 1) / G, blocks = (height + G - 1) / G;
    const std::size_t w = std::size_t(width), stripSize = std::size_t(blocks) * G * G;
    Floats plane = allocateFloats(std::size_t(strips) * stripSize);
    // Columns past the picture are filtered along; keep them finite.
    if (width % G != 0)
        std::fill_n(plane.get() + std::size_t(strips - 1) * stripSize, stripSize, 0.0f);
    parallelFor(std::size_t(blocks), [&](std::size_t begin, std::size_t end) {
        float *lanes = scratch(w * G, 2);
        for (std::size_t b = begin; b < end; ++b) {
            const int first = int(b) * G;
            for (int r = 0; r < G; ++r) {
                const float *row = in + std::size_t(std::min(first + r, height - 1)) * w;
                for (std::size_t x = 0; x < w; ++x)
                    lanes[x * G + std::size_t(r)] = row[x];
            }
            rows(lanes, width);
            for (int s = 0; s < strips; ++s)
                lanesToStrip(lanes + std::size_t(s) * G * G, first,
                             plane.get() + std::size_t(s) * stripSize, std::min(G, width - s * G));
        }
    });
    parallelFor(std::size_t(strips), [&](std::size_t begin, std::size_t end) {
        for (std::size_t s = begin; s < end; ++s) {
            float *strip = plane.get() + s * stripSize;
            columns(strip, height);
            const std::size_t first = s * G;
            const std::size_t count = std::min<std::size_t>(G, w - first);
            for (int y = 0; y < height; ++y)
                std::copy_n(strip + std::size_t(y) * G, count, out + std::size_t(y) * w + first);
        }
    });
}

} // namespace kestrov
