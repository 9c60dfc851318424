// Creation, clearing and release of image records, and pixel packing.
// Failures raise std::runtime_error with the message the user sees.
#pragma once

#include "record/tfimage.h"

#include <cstdint>

// The record's byte size must fit a signed 32-bit count.
inline constexpr std::int64_t kMaxImagePixels = 536870911;

// Raises sizes below 1 to 1; all pixels 0. Throws "Can't allocate memory for
// image" when the pixels cannot be had or exceed kMaxImagePixels.
TFImage *createImage(std::int32_t width, std::int32_t height);
// Same size as the pattern, pixels 0. Throws on a null pattern.
TFImage *createImageLike(const TFImage *pattern);
// Sets every pixel to 0; null is ignored.
void clearImage(TFImage *image);
// Releases pixels and record and nulls the holder; a null holder is ignored.
void freeImage(TFImage *&holder);

constexpr TFColor32 makeColor32(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                std::uint8_t alpha)
{
    return (TFColor32(alpha) << 24) | (TFColor32(red) << 16) | (TFColor32(green) << 8) | blue;
}
