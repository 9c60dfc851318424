// Runs a 1-D filter over every row or every column of a FloatImage. A line
// is handed to the filter as n elements of L = kStripFloats contiguous
// floats, the lanes: a block of rows or a strip of columns, so the inner
// loops run over the lanes and vectorise.
#pragma once

#include "floatImage.h"
#include "parallelFor.h"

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

// line(float *x, int n, int firstRow) for each block of rows, on a gathered
// copy: kStripFloats / channels rows side by side as the lanes, so a row's
// recursion runs on full vectors instead of one pixel at a time. Lanes of a
// short last block repeat its last row and are not written back.
template <int C, class Line>
void forEachRowOf(FloatImage &image, Line &line)
{
    constexpr int rowsPerBlock = kStripFloats / C;
    const std::size_t blocks = std::size_t((image.height + rowsPerBlock - 1) / rowsPerBlock);
    parallelFor(blocks, [&](std::size_t begin, std::size_t end) {
        const std::size_t n = std::size_t(image.width);
        float *strip = scratch(n * kStripFloats, 2);
        for (std::size_t b = begin; b < end; ++b) {
            const int first = int(b) * rowsPerBlock;
            for (int r = 0; r < rowsPerBlock; ++r) {
                const float *row = image.row(std::min(first + r, image.height - 1));
                float *lane = strip + std::size_t(r) * C;
                for (std::size_t x = 0; x < n; ++x)
                    for (int c = 0; c < C; ++c)
                        lane[x * kStripFloats + c] = row[x * C + c];
            }
            line.template operator()<kStripFloats>(strip, int(n), first);
            for (int r = 0; r < rowsPerBlock && first + r < image.height; ++r) {
                float *row = image.row(first + r);
                const float *lane = strip + std::size_t(r) * C;
                for (std::size_t x = 0; x < n; ++x)
                    for (int c = 0; c < C; ++c)
                        row[x * C + c] = lane[x * kStripFloats + c];
            }
        }
    });
}

template <class Line>
void forEachRow(FloatImage &image, Line &&line)
{
    if (image.channels == 4)
        forEachRowOf<4>(image, line);
    else if (image.channels == 2)
        forEachRowOf<2>(image, line);
    else
        forEachRowOf<1>(image, line);
}

// line(float *x, int n, int firstFloat) for each column strip, on a gathered
// copy; firstFloat is the strip's offset within a row.
template <class Line>
void forEachColumnStrip(FloatImage &image, Line &&line)
{
    const std::size_t strips = image.stride / kStripFloats;
    parallelFor(strips, [&](std::size_t begin, std::size_t end) {
        const std::size_t n = std::size_t(image.height);
        float *strip = scratch(n * kStripFloats, 2);
        for (std::size_t s = begin; s < end; ++s) {
            const std::size_t offset = s * kStripFloats;
            for (std::size_t y = 0; y < n; ++y)
                std::memcpy(strip + y * kStripFloats, image.data.data() + y * image.stride + offset,
                            kStripFloats * sizeof(float));
            line.template operator()<kStripFloats>(strip, int(n), int(offset));
            for (std::size_t y = 0; y < n; ++y)
                std::memcpy(image.data.data() + y * image.stride + offset, strip + y * kStripFloats,
                            kStripFloats * sizeof(float));
        }
    });
}

// Copies x into out with `pad` replicated elements on both sides.
template <int L>
void padReplicate(const float *x, int n, int pad, float *out)
{
    for (int i = 0; i < pad; ++i)
        std::memcpy(out + std::size_t(i) * L, x, L * sizeof(float));
    std::memcpy(out + std::size_t(pad) * L, x, std::size_t(n) * L * sizeof(float));
    for (int i = 0; i < pad; ++i)
        std::memcpy(out + std::size_t(pad + n + i) * L, x + std::size_t(n - 1) * L, L * sizeof(float));
}

} // namespace kestrov
