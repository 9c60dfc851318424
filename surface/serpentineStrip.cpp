/*
 * The strip's length is computed first, then exactly that many indices are written by two cursors,
 * upper and lower, that run along one band and back along the next.
 */
#include "surface/serpentineStrip.h"

#include <limits>
#include <stdexcept>

std::int64_t serpentineStripLength(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    return std::int64_t(height - 1) * (2 * std::int64_t(width) - 1) + 1;
}

std::vector<std::uint32_t> buildSerpentineStrip(int width, int height)
{
    const std::int64_t length = serpentineStripLength(width, height);
    if (length == 0)
        return {};
    // 32-bit indices, and a vertex count that one draw call can take.
    if (std::int64_t(width) * height > std::int64_t(std::numeric_limits<std::uint32_t>::max()) ||
        length > std::numeric_limits<std::int32_t>::max())
        throw std::length_error("Depth map too large to convert into one mesh");

    std::vector<std::uint32_t> strip(static_cast<std::size_t>(length));
    std::uint32_t *out = strip.data();
    std::int64_t upper = 0;
    std::int64_t lower = width;
    for (int band = 0; band + 1 < height; ++band) {
        const std::int64_t step = band % 2 == 0 ? 1 : -1;
        for (int k = 0; k + 1 < width; ++k) {
            *out++ = std::uint32_t(upper);
            *out++ = std::uint32_t(lower);
            upper += step;
            lower += step;
        }
        *out++ = std::uint32_t(upper);
        // Both cursors stand on the turning column here, so the next band starts straight below. A
        // 3 x 3 grid gives 0 3 1 4 2, 5 8 4 7 3, 6: 11 indices, as 2 * 5 + 1 says.
        upper = lower;
        lower += width;
    }
    *out++ = std::uint32_t(upper);
    return strip;
}
