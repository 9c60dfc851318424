#include "floatImage.h"

#include "parallelFor.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace kestrov {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

} // namespace

Floats allocateFloats(std::size_t floats)
{
    const std::size_t bytes = floats * sizeof(float);
    // Below 32 MB malloc keeps reusing freed blocks, which beats any fault.
    if (bytes < 16 * kHugePage) {
        auto *p = static_cast<float *>(std::malloc(bytes));
        if (!p)
            throw std::bad_alloc();
        return Floats(p);
    }
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    auto *p = static_cast<float *>(std::aligned_alloc(kHugePage, rounded));
    if (!p)
        throw std::bad_alloc();
    madvise(p, rounded, MADV_HUGEPAGE); // only advice; fine if refused
    return Floats(p);
}

void ReleaseFloats::operator()(float *p) const { std::free(p); }

FloatImage::FloatImage(int w, int h)
    : width(w), height(h), strips((w + kStripPixels - 1) / kStripPixels),
      paddedHeight((h + kStripPixels - 1) / kStripPixels * kStripPixels),
      data(allocateFloats(std::size_t(strips) * std::size_t(paddedHeight) * kStripFloats))
{
    // Columns past the picture are filtered along; keep them finite.
    if (w % kStripPixels != 0)
        std::fill_n(strip(strips - 1), std::size_t(paddedHeight) * kStripFloats, 0.0f);
}

// Both conversions go by blocks of 16 rows, so reads and writes each stay
// within a few pages at a time.
FloatImage toFloat4(const TFImage &record)
{
    FloatImage image(record.width, record.height);
    const int w = record.width, h = record.height;
    const TFColor32 *const pixels = record.pixels;
    parallelFor(std::size_t(image.paddedHeight / kStripPixels), [&image, pixels, w, h](std::size_t begin,
                                                                                        std::size_t end) {
        for (int y = int(begin) * kStripPixels; y < std::min(h, int(end) * kStripPixels); ++y)
            for (int s = 0; s < image.strips; ++s) {
                const int first = s * kStripPixels;
                const int count = std::min(kStripPixels, w - first) * kChannels;
                const auto *source =
                    reinterpret_cast<const std::uint8_t *>(pixels + std::size_t(y) * std::size_t(w) + first);
                float *target = image.strip(s) + std::size_t(y) * kStripFloats;
                for (int i = 0; i < count; ++i)
                    target[i] = float(source[i]);
            }
    });
    return image;
}

void fromFloat4(const FloatImage &image, TFImage &record)
{
    TFColor32 *const pixels = record.pixels;
    const int w = record.width, h = record.height;
    parallelFor(std::size_t(image.paddedHeight / kStripPixels), [&image, pixels, w, h](std::size_t begin,
                                                                                        std::size_t end) {
        for (int y = int(begin) * kStripPixels; y < std::min(h, int(end) * kStripPixels); ++y)
            for (int s = 0; s < image.strips; ++s) {
                const int first = s * kStripPixels;
                // Byte stores may alias anything: bounds in locals, so it vectorises.
                const int count = std::min(kStripPixels, w - first) * kChannels;
                const float *source = image.strip(s) + std::size_t(y) * kStripFloats;
                auto *target = reinterpret_cast<std::uint8_t *>(pixels + std::size_t(y) * std::size_t(w) + first);
                for (int i = 0; i < count; ++i) {
                    // NaN gives 0.
                    const float v = std::min(std::max(0.0f, source[i] + 0.5f), 255.0f);
                    target[i] = static_cast<std::uint8_t>(static_cast<int>(v));
                }
            }
    });
}

} // namespace kestrov
