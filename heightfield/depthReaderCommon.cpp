/*
 * Holds what the format readers share: the wording of their errors, the size limits, the making of
 * an empty field and two passes over samples. checkSize takes the header's 64-bit sides before
 * makeField gets them as int and allocates. lookForColour only raises a flag through the Source,
 * while markUndefined changes the field's validity and leaves its samples alone.
 */
#include "heightfield/depthReaders.h"

#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace depthread {

std::runtime_error openError(const std::string &path, const std::string &reason)
{
    return std::runtime_error("Cannot open \"" + path + "\": " + reason);
}

std::runtime_error truncatedError(const std::string &path, const std::string &what)
{
    return openError(path, "it is truncated: " + what);
}

std::int64_t fileLength(const std::string &path)
{
    // With an error_code, file_size reports failure here instead of throwing, and the caller sees
    // -1.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? -1 : std::int64_t(size);
}

void checkSize(const std::string &path, std::int64_t width, std::int64_t height,
               std::int64_t maxPixels)
{
    if (width < 1 || height < 1)
        throw openError(path, "the header gives no pixels (" + std::to_string(width) + " x " +
                                  std::to_string(height) + ")");
    // Compared one side at a time first, so the product cannot overflow.
    if (width > maxPixels || height > maxPixels || width * height > maxPixels)
        throw openError(path, std::to_string(width) + " x " + std::to_string(height) +
                                  " pixels is larger than the " + std::to_string(maxPixels) +
                                  " pixels an image can hold");
}

void markUndefined(HeightField &field)
{
    if (field.depth != SampleDepth::F32)
        return;
    // NaN and infinities have every exponent bit set; looking at the bits
    // lets the compiler test many samples at once on the common, clean map.
    const auto undefined = [](float h) {
        // The mask drops the sign, so 0xff800000 (minus infinity) matches, while the largest
        // finite float, 0x7f7fffff, does not.
        return (std::bit_cast<std::uint32_t>(h) & 0x7f800000u) == 0x7f800000u;
    };
    bool any = false;
    for (float h : field.real)
        any |= undefined(h);
    // Validity stays empty here, which hasHoles reads as a map without gaps.
    if (!any)
        return;
    // A mask the reader already filled is kept, and the loop below only adds zeros to it.
    if (field.validity.empty())
        field.validity.assign(field.real.size(), 1);
    for (std::size_t i = 0; i < field.real.size(); ++i)
        if (undefined(field.real[i]))
            field.validity[i] = 0;
}

void lookForColour(const Source &source, const std::uint8_t *pixels, std::size_t count,
                   std::size_t stride)
{
    if (!source.coloursDiffer || *source.coloursDiffer)
        return;
    for (std::size_t x = 0; x < count; ++x) {
        const std::uint8_t *p = pixels + x * stride;
        // Reads three bytes per pixel, so stride must be at least 3.
        if (p[0] != p[1] || p[0] != p[2]) {
            *source.coloursDiffer = true;
            return;
        }
    }
}

HeightField makeField(int width, int height, SampleDepth depth)
{
    HeightField field;
    field.width = width;
    field.height = height;
    field.depth = depth;
    // sampleCount multiplies the field's own sides, so they must be set first.
    const std::size_t count = field.sampleCount();
    switch (depth) {
    case SampleDepth::U8: field.heights.resize(count); break;
    case SampleDepth::U16: field.wide.resize(count); break;
    case SampleDepth::F32: field.real.resize(count); break;
    }
    return field;
}

} // namespace depthread
