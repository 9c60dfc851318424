#include "floatImage.h"

#include "parallelFor.h"

#include <cmath>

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
    parallelFor(std::size_t(record.height), [&](std::size_t begin, std::size_t end) {
        for (std::size_t y = begin; y < end; ++y) {
            const auto *source = reinterpret_cast<const unsigned char *>(
                record.pixels + y * std::size_t(record.width));
            float *target = image.row(int(y));
            for (std::size_t i = 0; i < std::size_t(record.width) * 4; ++i)
                target[i] = float(source[i]);
        }
    });
    return image;
}

void fromFloat4(const FloatImage &image, TFImage &record)
{
    parallelFor(std::size_t(record.height), [&](std::size_t begin, std::size_t end) {
        for (std::size_t y = begin; y < end; ++y) {
            const float *source = image.row(int(y));
            auto *target = reinterpret_cast<unsigned char *>(record.pixels + y * std::size_t(record.width));
            for (std::size_t i = 0; i < std::size_t(record.width) * 4; ++i) {
                float v = source[i] + 0.5f;
                v = v >= 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f; // NaN gives 0
                target[i] = static_cast<unsigned char>(v);
            }
        }
    });
}

} // namespace kestrov
