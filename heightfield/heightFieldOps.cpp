#include "heightFieldOps.h"

#include <algorithm>
#include <cmath>

namespace {

template <class Sample>
HeightRange rangeOf(const std::vector<Sample> &samples, double unit)
{
    if (samples.empty())
        return {};
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    return {double(*low) / unit, double(*high) / unit};
}

} // namespace

HeightRange heightRange(const HeightField &field)
{
    switch (field.depth) {
    case SampleDepth::U8: return rangeOf(field.heights, 1.0);
    case SampleDepth::U16: return rangeOf(field.wide, 257.0);
    case SampleDepth::F32: return rangeOf(field.real, 1.0);
    }
    return {};
}

void invertHeights(HeightField &field)
{
    switch (field.depth) {
    case SampleDepth::U8:
        for (auto &h : field.heights)
            h = std::uint8_t(255 - h);
        return;
    case SampleDepth::U16:
        for (auto &s : field.wide)
            s = std::uint16_t(65535 - s);
        return;
    case SampleDepth::F32: {
        const HeightRange range = heightRange(field);
        const double sum = range.low + range.high;
        for (auto &h : field.real)
            h = float(sum - double(h));
        return;
    }
    }
}

std::vector<std::uint8_t> byteView(const HeightField &field)
{
    switch (field.depth) {
    case SampleDepth::U8: return field.heights;
    case SampleDepth::U16: {
        std::vector<std::uint8_t> view(field.wide.size());
        std::transform(field.wide.begin(), field.wide.end(), view.begin(),
                       [](std::uint16_t s) { return std::uint8_t((s + 128u) / 257u); });
        return view;
    }
    case SampleDepth::F32: {
        std::vector<std::uint8_t> view(field.real.size());
        const HeightRange range = heightRange(field);
        const double span = range.high - range.low;
        const double scale = span > 0 ? 255.0 / span : 0.0;
        std::transform(field.real.begin(), field.real.end(), view.begin(), [&](float h) {
            return std::uint8_t(
                std::lround(std::clamp((double(h) - range.low) * scale, 0.0, 255.0)));
        });
        return view;
    }
    }
    return {};
}

const char *depthName(SampleDepth depth)
{
    switch (depth) {
    case SampleDepth::U8: return "8-bit";
    case SampleDepth::U16: return "16-bit";
    case SampleDepth::F32: return "32-bit float";
    }
    return "";
}
