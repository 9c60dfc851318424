/*
 * Allocates, clears and frees image records. The record and its pixels are two separate C
 * allocations, so both must be released with free, which freeImage does.
 */
#include "record/image.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

TFImage *createImage(std::int32_t width, std::int32_t height)
{
    if (width < 1)
        width = 1;
    if (height < 1)
        height = 1;
    // Multiplying in 64 bits: the 32-bit product could wrap and hand out a
    // block far smaller than the record claims.
    const std::int64_t count = std::int64_t(width) * height;
    if (count > kMaxImagePixels)
        throw std::runtime_error("Can't allocate memory for image");

    auto *pixels = static_cast<TFColor32 *>(std::calloc(std::size_t(count), sizeof(TFColor32)));
    auto *image = static_cast<TFImage *>(std::malloc(sizeof(TFImage)));
    // Either allocation may have failed alone. Since free accepts null, both are released without
    // asking which one it was.
    if (!pixels || !image) {
        std::free(pixels);
        std::free(image);
        throw std::runtime_error("Can't allocate memory for image");
    }
    image->width = width;
    image->height = height;
    image->pixels = pixels;
    return image;
}

TFImage *createImageLike(const TFImage *pattern)
{
    if (!pattern)
        throw std::runtime_error("error in updateOrCreateImageLike : image is null");
    return createImage(pattern->width, pattern->height);
}

void clearImage(TFImage *image)
{
    // The product is formed in size_t, since the byte count of a large image exceeds what a 32-bit
    // int holds.
    if (image && image->pixels)
        std::memset(image->pixels, 0,
                    std::size_t(image->width) * std::size_t(image->height) * sizeof(TFColor32));
}

void freeImage(TFImage *&holder)
{
    if (!holder)
        return;
    // The pixels go first, because their pointer can't be read once the record is freed.
    std::free(holder->pixels);
    std::free(holder);
    holder = nullptr;
}
