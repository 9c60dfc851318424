/*
 * Works on a whole field by switching once on its depth, then looping over the one vector that
 * holds samples of that depth. Ranges are in height units, 0 to 255 for integer maps, so 16-bit
 * samples are divided by 257 (65535 / 257 = 255). heightRange is the base of the rest:
 * invertHeights mirrors float maps about its result, and byteView reaches it through greyScaleOf
 * when a float map has to be stretched.
 */
#include "heightfield/heightFieldOps.h"

#include "heightfield/heightGrey.h"

#include <algorithm>
#include <cmath>

namespace {

// Plain comparisons, which the compiler vectorises (minmax_element's
// iterators it does not).
template <class Sample>
HeightRange rangeOf(const std::vector<Sample> &samples, double unit)
{
    if (samples.empty())
        return {};
    Sample low = samples[0], high = samples[0];
    for (const Sample s : samples) {
        low = s < low ? s : low;
        high = s > high ? s : high;
    }
    return {double(low) / unit, double(high) / unit};
}

// Over the samples with a height only: a no-data value such as -32768 is
// no height and must not stretch the range.
template <class Sample>
HeightRange validRangeOf(const std::vector<Sample> &samples, const std::vector<std::uint8_t> &valid,
                         double unit)
{
    bool any = false;
    Sample low{}, high{};
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (!valid[i])
            continue;
        const Sample s = samples[i];
        // The first sample with a height seeds both ends; starting from the zeros in low and high
        // would drag a range of 300 to 400 down to 0.
        low = !any || s < low ? s : low;
        high = !any || s > high ? s : high;
        any = true;
    }
    return any ? HeightRange{double(low) / unit, double(high) / unit} : HeightRange{};
}

} // namespace

HeightRange heightRange(const HeightField &field)
{
    // validRangeOf looks up validity for each sample, so it runs only for a field with holes;
    // without any, validity can be empty.
    if (field.hasHoles()) {
        switch (field.depth) {
        case SampleDepth::U8: return validRangeOf(field.heights, field.validity, 1.0);
        case SampleDepth::U16: return validRangeOf(field.wide, field.validity, 257.0);
        case SampleDepth::F32: return validRangeOf(field.real, field.validity, 1.0);
        }
    }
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
        // Taken before the loop, which overwrites the samples it is measured on. Heights from 10
        // to 30 give a sum of 40, so 12 becomes 28 and the range stays the same.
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
    // The grey the writers of coloured vertices take too (heightGrey.h).
    const GreyScale grey = greyScaleOf(field);
    switch (field.depth) {
    case SampleDepth::U8: return field.heights;
    case SampleDepth::U16: {
        std::vector<std::uint8_t> view(field.wide.size());
        // With the default scale, 128 / 257 + 0.5 stays below 1 and gives 0, while 129 gives 1.
        std::transform(field.wide.begin(), field.wide.end(), view.begin(),
                       [&](std::uint16_t s) { return grey(s / 257.0); });
        return view;
    }
    case SampleDepth::F32: {
        std::vector<std::uint8_t> view(field.real.size());
        std::transform(field.real.begin(), field.real.end(), view.begin(),
                       [&](float h) { return grey(h); });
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
