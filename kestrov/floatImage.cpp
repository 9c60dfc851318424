#include "floatImage.h"

#include "parallelFor.h"

#include <algorithm>
#include <cstdint>

namespace kestrov {

FloatImage::FloatImage(int w, int h)
    : width(w), height(h), strips((w + kStripPixels - 1) / kStripPixels),
      paddedHeight((h + kStripPixels - 1) / kStripPixels * kStripPixels),
      data(new float[std::size_t(strips) * std::size_t(paddedHeight) * kStripFloats])
{
    // Columns past the picture are filtered along; keep them finite.
    if (w % kStripPixels != 0)
        std::fill_n(strip(strips - 1), std::size_t(paddedHeight) * kStripFloats, 0.0f);
}

FloatImage toFloat4(const TFImage &record)
{
    FloatImage image(record.width, record.height);
    const int w = record.width;
    parallelFor(std::size_t(image.strips), [&image, &record, w](std::size_t begin, std::size_t end) {
        for (std::size_t s = begin; s < end; ++s) {
            const int first = int(s) * kStripPixels;
            const int count = std::min(kStripPixels, w - first) * kChannels;
            float *strip = image.strip(int(s));
            for (int y = 0; y < record.height; ++y) {
                const auto *source =
                    reinterpret_cast<const std::uint8_t *>(record.pixels + std::size_t(y) * std::size_t(w) + first);
                float *target = strip + std::size_t(y) * kStripFloats;
                for (int i = 0; i < count; ++i)
                    target[i] = float(source[i]);
            }
        }
    });
    return image;
}

void fromFloat4(const FloatImage &image, TFImage &record)
{
    TFColor32 *const pixels = record.pixels;
    const int w = record.width, h = record.height;
    parallelFor(std::size_t(image.strips), [&image, pixels, w, h](std::size_t begin, std::size_t end) {
        for (std::size_t s = begin; s < end; ++s) {
            const int first = int(s) * kStripPixels;
            // Byte stores may alias anything: bounds in locals, so it vectorises.
            const int count = std::min(kStripPixels, w - first) * kChannels;
            const float *strip = image.strip(int(s));
            for (int y = 0; y < h; ++y) {
                const float *source = strip + std::size_t(y) * kStripFloats;
                auto *target = reinterpret_cast<std::uint8_t *>(pixels + std::size_t(y) * std::size_t(w) + first);
                for (int i = 0; i < count; ++i) {
                    // NaN gives 0.
                    const float v = std::min(std::max(0.0f, source[i] + 0.5f), 255.0f);
                    target[i] = static_cast<std::uint8_t>(static_cast<int>(v));
                }
            }
        }
    });
}

} // namespace kestrov
