#include "kestrov/floatImage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace kestrov {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

// The last few large blocks given back, kept for the next filter of a
// similar size: a slider dragged over a big map filters it again and
// again, and faulting in fresh blocks each time (the kernel zeroing every
// page) cost more than the filter itself at 4096 x 4096, twice as much on
// all cores, where the faults queue for the process's memory map. A call
// may hold more than one at once (the bilateral filter's working picture
// and its result). Kept as MADV_FREE, so the system may still take
// their pages back when memory runs short.
constexpr int kKeptBlocks = 3;

struct KeptBlocks {
    struct Block {
        float *data = nullptr;
        std::size_t bytes = 0;
    };
    std::mutex mutex;
    std::array<Block, kKeptBlocks> blocks; // the newest first

    ~KeptBlocks()
    {
        for (const Block &b : blocks)
            std::free(b.data);
    }
};

KeptBlocks &kept()
{
    static KeptBlocks k;
    return k;
}

} // namespace

Floats allocateFloats(std::size_t floats)
{
    const std::size_t bytes = floats * sizeof(float);
    // Below 32 MB malloc keeps reusing freed blocks, which beats any fault.
    // Plain malloc: aligned allocations of these sizes fragmented its heap
    // enough to grow a long session's resident memory.
    if (bytes < 16 * kHugePage) {
        auto *p = static_cast<float *>(std::malloc(bytes));
        if (!p)
            throw std::bad_alloc();
        return Floats(p);
    }
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    {
        KeptBlocks &k = kept();
        const std::lock_guard lock(k.mutex);
        // Up to twice the size needed, so a much smaller picture does not
        // pin a block sized for a much larger one.
        for (auto &b : k.blocks)
            if (b.data && b.bytes >= rounded && b.bytes <= 2 * rounded) {
                const std::size_t size = std::exchange(b.bytes, 0);
                return Floats(std::exchange(b.data, nullptr), ReleaseFloats{size});
            }
    }
    auto *p = static_cast<float *>(std::aligned_alloc(kHugePage, rounded));
    if (!p)
        throw std::bad_alloc();
    madvise(p, rounded, MADV_HUGEPAGE); // only advice; fine if refused
    return Floats(p, ReleaseFloats{rounded});
}

void ReleaseFloats::operator()(float *p) const
{
    if (bytes == 0 || !p) {
        std::free(p);
        return;
    }
    madvise(p, bytes, MADV_FREE); // only advice; the block stays valid either way
    KeptBlocks &k = kept();
    const std::lock_guard lock(k.mutex);
    // Into the first slot a taken block left empty, or else the oldest's;
    // either way the newest first.
    auto slot = std::find_if(k.blocks.begin(), k.blocks.end(),
                             [](const KeptBlocks::Block &b) { return !b.data; });
    if (slot == k.blocks.end())
        std::free((--slot)->data);
    std::move_backward(k.blocks.begin(), slot, slot + 1);
    k.blocks.front() = {p, bytes};
}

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
