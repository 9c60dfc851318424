#include "floatImage.h"

#include "parallelFor.h"

#include <algorithm>

namespace kestrov {

FloatImage::FloatImage(int w, int h, int c)
    : width(w), height(h), channels(c),
      stride((std::size_t(w) * std::size_t(c) + kStripFloats - 1) / kStripFloats * kStripFloats),
      data(stride * std::size_t(h), 0.0f)
{
}

FloatImage toFloat4(const TFImage &record)
{
    FloatImage image(record.width, record.height, 4);
    // Hoisted: stores through the pixel pointers could alias the record.
    const std::size_t count = std::size_t(record.width) * 4;
    parallelFor(std::size_t(record.height), [&](std::size_t begin, std::size_t end) {
        for (std::size_t y = begin; y < end; ++y) {
            const auto *source = reinterpret_cast<const unsigned char *>(
                record.pixels + y * std::size_t(record.width));
            float *target = image.row(int(y));
            for (std::size_t i = 0; i < count; ++i)
                target[i] = float(source[i]);
        }
    });
    return image;
}

void fromFloat4(const FloatImage &image, TFImage &record)
{
    const std::size_t count = std::size_t(record.width) * 4;
    TFColor32 *const pixels = record.pixels;
    const std::size_t width = std::size_t(record.width);
    parallelFor(std::size_t(record.height), [&image, count, pixels, width](std::size_t begin, std::size_t end) {
        // Byte stores may alias anything, the closure included: keep the
        // bounds in locals so the loop below vectorises.
        const std::size_t n = count;
        for (std::size_t y = begin; y < end; ++y) {
            const float *source = image.row(int(y));
            auto *target = reinterpret_cast<unsigned char *>(pixels + y * width);
            for (std::size_t i = 0; i < n; ++i) {
                // NaN gives 0.
                const float v = std::min(std::max(0.0f, source[i] + 0.5f), 255.0f);
                target[i] = static_cast<unsigned char>(static_cast<int>(v));
            }
        }
    });
}

} // namespace kestrov
