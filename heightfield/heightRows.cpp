#include "heightRows.h"

#include <algorithm>
#include <utility>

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

namespace {

// Plain integer comparisons over the samples, which vectorise; the height
// grows with the sample, so the extremes are those of the samples.
template <class T>
std::pair<T, T> sampleRange(const std::vector<T> &samples)
{
    T low = samples[0], high = samples[0];
    for (const T s : samples) {
        low = s < low ? s : low;
        high = s > high ? s : high;
    }
    return {low, high};
}

} // namespace

HeightRange heightRange(const HeightField &field)
{
    switch (field.depth) {
    case SampleDepth::U8: {
        const auto [low, high] = sampleRange(field.heights);
        return {float(low), float(high)};
    }
    case SampleDepth::U16: {
        const auto [low, high] = sampleRange(field.wide);
        return {float(low / 257.0), float(high / 257.0)};
    }
    case SampleDepth::F32: break;
    }
    const auto [low, high] = std::minmax_element(field.real.begin(), field.real.end());
    return {*low, *high};
}
