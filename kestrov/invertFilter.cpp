/*
 * Flips the low 24 bits of each pixel, turning each byte v there into 255 - v.
 */
#include "kestrov/invertFilter.h"

#include <cstddef>

namespace kestrov {

void InvertFilter::apply(const TFImage &in, TFImage &out)
{
    const std::size_t count = std::size_t(in.width) * std::size_t(in.height);
    for (std::size_t i = 0; i < count; ++i)
        out.pixels[i] = in.pixels[i] ^ 0x00FFFFFFu;
}

} // namespace kestrov
