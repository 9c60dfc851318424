// Runs a 1-D filter over every row or every column of a FloatImage. A line
// is handed to the filter as n elements of L contiguous floats: a row's
// pixels (L = channels) or one strip of a column (L = kStripFloats, rows as
// elements), so the inner loops run over L lanes and vectorise.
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

// line(float *x, int n, int row) for each row, in place; channels 1, 2 or 4.
template <class Line>
void forEachRow(FloatImage &image, Line &&line)
{
    parallelFor(std::size_t(image.height), [&](std::size_t begin, std::size_t end) {
        for (std::size_t y = begin; y < end; ++y) {
            if (image.channels == 4)
                line.template operator()<4>(image.row(int(y)), image.width, int(y));
            else if (image.channels == 2)
                line.template operator()<2>(image.row(int(y)), image.width, int(y));
            else
                line.template operator()<1>(image.row(int(y)), image.width, int(y));
        }
    });
}

// line(float *x, int n, int strip) for each column strip, on a gathered copy.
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
            line.template operator()<kStripFloats>(strip, int(n), int(s));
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
