#include "floatImage.h"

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

void loadRows(const TFImage &record, int firstRow, float *lanes)
{
    const std::size_t w = std::size_t(record.width);
    for (int r = 0; r < kStripPixels; ++r) {
        const int y = std::min(firstRow + r, record.height - 1);
        const auto *source =
            reinterpret_cast<const std::uint8_t *>(record.pixels + std::size_t(y) * w);
        float *lane = lanes + std::size_t(r) * kChannels;
        for (std::size_t x = 0; x < w; ++x)
            for (int c = 0; c < kChannels; ++c)
                lane[x * kStripFloats + std::size_t(c)] =
                    float(source[x * kChannels + std::size_t(c)]);
    }
}

void storeStrip(const float *strip, int s, TFImage &record)
{
    // Byte stores may alias anything: bounds in locals, so it vectorises.
    const int w = record.width, h = record.height, first = s * kStripPixels;
    const int count = std::min(kStripPixels, w - first) * kChannels;
    TFColor32 *const pixels = record.pixels;
    for (int y = 0; y < h; ++y) {
        const float *source = strip + std::size_t(y) * kStripFloats;
        auto *target =
            reinterpret_cast<std::uint8_t *>(pixels + std::size_t(y) * std::size_t(w) + first);
        for (int i = 0; i < count; ++i) {
            // NaN gives 0.
            const float v = std::min(std::max(0.0f, source[i] + 0.5f), 255.0f);
            target[i] = static_cast<std::uint8_t>(static_cast<int>(v));
        }
    }
}

} // namespace kestrov
