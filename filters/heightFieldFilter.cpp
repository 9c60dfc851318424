/*
 * Filters a whole height field at its own sample depth. filterHeightField checks the field and the
 * request, then picks a path by depth: bytes go through a named Kestrov filter on a grey picture,
 * while 16-bit and float samples are inverted directly or smoothed as a float plane by
 * smoothPlane. Each path fills a copy of the source, so size and depth carry over and the source
 * stays untouched.
 */
#include "filters/heightFieldFilter.h"

#include "kestrov/filter.h"
#include "kestrov/planeFilters.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// Counts the samples in the one vector that depth selects and ignores the others. An unknown depth
// counts as 0.
std::size_t samplesHeld(const HeightField &field)
{
    switch (field.depth) {
    case SampleDepth::U8: return field.heights.size();
    case SampleDepth::U16: return field.wide.size();
    case SampleDepth::F32: return field.real.size();
    }
    return 0;
}

// An 8-bit field goes through the very filters behind the C exports, on a
// grey record, so it gets their result to the byte.
HeightField filterBytes(const HeightField &source, const HeightFilterRequest &request)
{
    static const char *const names[] = {"invert", "filterBlur", "filtersmoothbilateral"};
    const std::size_t count = source.sampleCount();
    std::vector<TFColor32> in(count), out(count);
    // Each height fills all three colour bytes under full alpha: 0x80 becomes 0xFF808080.
    for (std::size_t i = 0; i < count; ++i)
        in[i] = 0xFF000000u | TFColor32(source.heights[i]) * 0x010101u;
    TFImage inRecord{source.width, source.height, in.data()};
    TFImage outRecord{source.width, source.height, out.data()};
    // The enum value indexes names, so both must keep the order invert, blur, bilateral.
    const auto filter = kestrov::makeFilter(names[int(request.filter)]);
    filter->setImage("inImage", &inRecord);
    filter->setImage("outImage", &outRecord);
    filter->setInteger("mode", request.mode);
    filter->setInteger("radius", request.radius);
    filter->setFloat("domainSigma", request.domainSigma);
    filter->setFloat("rangeSigma", request.rangeSigma);
    if (!filter->run())
        throw std::runtime_error("the filter could not run on a " + std::to_string(source.width) +
                                 " x " + std::to_string(source.height) + " map");
    HeightField result = source;
    // Bits 16 to 23 hold one of the colour bytes; the cast drops the alpha above them.
    for (std::size_t i = 0; i < count; ++i)
        result.heights[i] = std::uint8_t(out[i] >> 16);
    return result;
}

// Blur or bilateral smoothing of a float plane whose full range is `range`.
void smoothPlane(std::vector<float> &plane, const HeightField &field, double range,
                 const HeightFilterRequest &request)
{
    if (request.filter == HeightFilter::Blur)
        kestrov::blurPlane(plane.data(), plane.data(), field.width, field.height, request.mode,
                           request.radius, range);
    else
        kestrov::bilateralPlane(plane.data(), plane.data(), field.width, field.height,
                                request.domainSigma, request.rangeSigma, range);
}

HeightField filterWide(const HeightField &source, const HeightFilterRequest &request)
{
    HeightField result = source;
    if (request.filter == HeightFilter::Invert) {
        for (std::uint16_t &s : result.wide)
            s = std::uint16_t(65535 - s);
        return result;
    }
    std::vector<float> plane(source.wide.begin(), source.wide.end());
    smoothPlane(plane, source, 65535.0, request);
    // Adding 0.5 before the truncating cast rounds to nearest: 99.6 becomes 100.1, then 100. The
    // 0.0f must stay max's first argument, since that is the one returned when the comparison with
    // NaN fails.
    for (std::size_t i = 0; i < plane.size(); ++i) // NaN gives 0
        result.wide[i] = std::uint16_t(std::min(std::max(0.0f, plane[i] + 0.5f), 65535.0f));
    return result;
}

HeightField filterReal(const HeightField &source, const HeightFilterRequest &request)
{
    // One NaN would upset the comparisons behind the minimum and maximum, and an infinity would
    // leave no finite range.
    const auto undefined = std::count_if(source.real.begin(), source.real.end(),
                                         [](float h) { return !std::isfinite(h); });
    if (undefined > 0)
        throw std::invalid_argument("the height field has " + std::to_string(undefined) +
                                    " undefined or infinite samples");
    const auto [low, high] = std::minmax_element(source.real.begin(), source.real.end());
    const float lowest = *low, highest = *high;
    HeightField result = source;
    if (request.filter == HeightFilter::Invert) {
        // Mirrors heights within their own range: with 2 to 10, a height of 3 becomes 9. The
        // double sum cannot overflow for large floats, and the clamp takes off what rounding back
        // to float may add.
        const double sum = double(lowest) + double(highest);
        for (float &h : result.real)
            h = std::clamp(float(sum - double(h)), lowest, highest);
        return result;
    }
    // One height throughout: every filter keeps it, and there is no range
    // to measure steps against.
    if (!(highest > lowest))
        return result;
    smoothPlane(result.real, source, double(highest) - double(lowest), request);
    // Smoothing never leaves the map's range; keep rounding from doing so.
    for (float &h : result.real)
        h = std::clamp(h, lowest, highest);
    return result;
}

} // namespace

HeightField filterHeightField(const HeightField &source, const HeightFilterRequest &request)
{
    // Must come before the float path: filterReal dereferences the minimum and maximum, which an
    // empty field does not have.
    if (source.width <= 0 || source.height <= 0)
        throw std::invalid_argument("an empty height field cannot be filtered");
    if (samplesHeld(source) != source.sampleCount())
        throw std::invalid_argument(
            "the height field holds " + std::to_string(samplesHeld(source)) + " samples for " +
            std::to_string(source.width) + " x " + std::to_string(source.height));
    // filterBytes uses this value as an array index, so it must be 0, 1 or 2.
    if (int(request.filter) < 0 || int(request.filter) > 2)
        throw std::invalid_argument("unknown height filter");
    switch (source.depth) {
    case SampleDepth::U8: return filterBytes(source, request);
    case SampleDepth::U16: return filterWide(source, request);
    case SampleDepth::F32: return filterReal(source, request);
    }
    throw std::invalid_argument("unknown sample depth");
}
