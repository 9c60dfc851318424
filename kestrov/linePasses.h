// Runs a 1-D filter over every row or every column of a FloatImage. A line
// is handed to the filter as n elements of kStripFloats contiguous floats,
// the lanes: 16 rows side by side, or one strip of 16 columns, so the
// inner loops run over the lanes and vectorise.
#pragma once

#include "kestrov/floatImage.h"
#include "kestrov/parallelFor.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kestrov {

// Per-thread scratch that grows and is reused across lines and calls.
inline float *scratch(std::size_t floats, int slot = 0)
{
    thread_local std::vector<float> buffers[3];
    auto &buffer = buffers[slot];
    if (buffer.size() < floats)
        buffer.resize(floats);
    return buffer.data();
}

// The four channels of one pixel, moved and computed as one vector.
typedef float Pixel4 __attribute__((vector_size(16)));

// One block of 16 rows as lanes: element x holds pixel x of each row.
// Rows past the picture repeat its last row.
inline void gatherRows(const FloatImage &image, int firstRow, float *lanes)
{
    for (int s = 0; s < image.strips; ++s) {
        const float *strip = image.strip(s);
        const int columns = std::min(kStripPixels, image.width - s * kStripPixels);
        for (int r = 0; r < kStripPixels; ++r) {
            const auto *row = reinterpret_cast<const Pixel4 *>(
                strip + std::size_t(std::min(firstRow + r, image.height - 1)) * kStripFloats);
            auto *lane = reinterpret_cast<Pixel4 *>(lanes) +
                         std::size_t(s) * kStripPixels * kStripPixels + r;
            for (int j = 0; j < columns; ++j)
                lane[std::size_t(j) * kStripPixels] = row[j];
        }
    }
}

// The inverse; rows past the picture land in the padding rows.
inline void scatterRows(const float *lanes, int firstRow, FloatImage &image)
{
    for (int s = 0; s < image.strips; ++s) {
        float *strip = image.strip(s);
        const int columns = std::min(kStripPixels, image.width - s * kStripPixels);
        for (int r = 0; r < kStripPixels; ++r) {
            auto *row =
                reinterpret_cast<Pixel4 *>(strip + std::size_t(firstRow + r) * kStripFloats);
            const auto *lane = reinterpret_cast<const Pixel4 *>(lanes) +
                               std::size_t(s) * kStripPixels * kStripPixels + r;
            for (int j = 0; j < columns; ++j)
                row[j] = lane[std::size_t(j) * kStripPixels];
        }
    }
}

// load(float *lanes, int firstRow) fills the lanes of a row block, line
// filters them, and they are written into image.
template <class Load, class Line>
void forEachRowFrom(Load &&load, FloatImage &image, Line &&line)
{
    const std::size_t blocks = std::size_t(image.paddedHeight / kStripPixels);
    parallelFor(blocks, [&](std::size_t begin, std::size_t end) {
        const std::size_t n = std::size_t(image.width);
        float *lanes = scratch(n * kStripFloats, 2);
        for (std::size_t b = begin; b < end; ++b) {
            const int first = int(b) * kStripPixels;
            load(lanes, first);
            line(lanes, int(n), first);
            scatterRows(lanes, first, image);
        }
    });
}

// line(float *x, int n, int firstRow) for each block of 16 rows.
template <class Line>
void forEachRow(FloatImage &image, Line &&line)
{
    forEachRowFrom([&](float *lanes, int first) { gatherRows(image, first, lanes); }, image, line);
}

// line(float *x, int n, int firstFloat) for each strip, in place, then
// after(const float *strip, int s); firstFloat is the strip's offset in a
// row of floats.
template <class Line, class After>
void forEachColumnStripThen(FloatImage &image, Line &&line, After &&after)
{
    parallelFor(std::size_t(image.strips), [&](std::size_t begin, std::size_t end) {
        for (std::size_t s = begin; s < end; ++s) {
            float *strip = image.strip(int(s));
            line(strip, image.height, int(s) * kStripFloats);
            after(static_cast<const float *>(strip), int(s));
        }
    });
}

template <class Line>
void forEachColumnStrip(FloatImage &image, Line &&line)
{
    forEachColumnStripThen(image, line, [](const float *, int) {});
}

// A record filtered into another by a row pass and a column pass: the
// first reads the record, the last writes its result, through `work`.
template <class RowLine, class ColumnLine>
void filterSeparably(const TFImage &in, TFImage &out, FloatImage &work, RowLine &&rows,
                     ColumnLine &&columns)
{
    forEachRowFrom([&](float *lanes, int first) { loadRows(in, first, lanes); }, work, rows);
    forEachColumnStripThen(work, columns,
                           [&](const float *strip, int s) { storeStrip(strip, s, out); });
}

// Copies x into out with `pad` replicated elements on both sides.
template <int L>
void padReplicate(const float *x, int n, int pad, float *out)
{
    for (int i = 0; i < pad; ++i)
        std::memcpy(out + std::size_t(i) * L, x, L * sizeof(float));
    std::memcpy(out + std::size_t(pad) * L, x, std::size_t(n) * L * sizeof(float));
    for (int i = 0; i < pad; ++i)
        std::memcpy(out + std::size_t(pad + n + i) * L, x + std::size_t(n - 1) * L,
                    L * sizeof(float));
}

} // namespace kestrov
