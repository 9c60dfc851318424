/*
 * Shrinks a height map by averaging areas. The two sides are handled separately: sharesOf lists
 * which old pixels each new column or row covers and by how much, and downsampled multiplies the
 * two weights for every pair. Samples without a height are skipped, and the sum is divided by the
 * weight actually gathered.
 */
#include "heightfield/areaResample.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

// For each new pixel along one side: the old pixels its area meets and how
// much of each.
struct Share {
    int source;
    double weight;
};

// From 5 pixels to 2 the step is 2.5: the first new pixel takes 1, 1 and 0.5 of pixels 0 to 2, the
// second 0.5, 1 and 1 of pixels 2 to 4.
std::vector<std::vector<Share>> sharesOf(int from, int to)
{
    std::vector<std::vector<Share>> shares(static_cast<std::size_t>(to));
    const double step = double(from) / to;
    for (int i = 0; i < to; ++i) {
        // The last end is set to the exact length, so rounding in the step cannot cut off the
        // final pixel.
        const double start = i * step, end = i == to - 1 ? double(from) : (i + 1) * step;
        for (int s = int(std::floor(start)); s < from && s < end; ++s) {
            const double weight = std::min(end, s + 1.0) - std::max(start, double(s));
            // Drops slivers that come from rounding alone.
            if (weight > 1e-12)
                shares[std::size_t(i)].push_back({s, weight});
        }
    }
    return shares;
}

} // namespace

int resampledLength(int length, double factor)
{
    // Halves round up, so 5 at factor 2 gives 3; 10 at factor 100 rounds to 0 and is raised to 1.
    return std::max(1, int(std::lround(length / factor)));
}

HeightField downsampled(const HeightField &map, double factor)
{
    // The negated test refuses NaN too.
    if (!(factor >= 1) || !std::isfinite(factor))
        throw std::invalid_argument("a resampling factor must be 1 or more");
    const int width = resampledLength(map.width, factor);
    const int height = resampledLength(map.height, factor);
    if (width == map.width && height == map.height)
        return map;
    HeightField small;
    small.width = width;
    small.height = height;
    small.depth = map.depth;
    const std::size_t count = small.sampleCount();
    switch (map.depth) {
    case SampleDepth::U8: small.heights.resize(count); break;
    case SampleDepth::U16: small.wide.resize(count); break;
    case SampleDepth::F32: small.real.resize(count); break;
    }
    std::vector<std::uint8_t> validity(count, 1);
    bool holes = false;
    const auto across = sharesOf(map.width, width), down = sharesOf(map.height, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum = 0, weights = 0;
            for (const Share &r : down[std::size_t(y)])
                for (const Share &c : across[std::size_t(x)])
                    if (map.valid(c.source, r.source)) {
                        const double w = r.weight * c.weight;
                        sum += w * map.storedAt(map.index(c.source, r.source));
                        weights += w;
                    }
            const std::size_t i = small.index(x, y);
            if (weights <= 0) {
                validity[i] = 0;
                holes = true;
                continue;
            }
            const double mean = sum / weights;
            switch (map.depth) {
            case SampleDepth::U8: small.heights[i] = std::uint8_t(std::lround(mean)); break;
            case SampleDepth::U16: small.wide[i] = std::uint16_t(std::lround(mean)); break;
            case SampleDepth::F32: small.real[i] = float(mean); break;
            }
        }
    // The mask is stored only when some new pixel found no valid sample.
    if (holes)
        small.validity = std::move(validity);
    small.geo = map.geo;
    if (small.geo) {
        // Uses the real ratio, not the factor: 5 pixels at factor 2 become 3, so each grows by 5 /
        // 3 and the map keeps its ground extent.
        const double sx = double(map.width) / width, sy = double(map.height) / height;
        small.geo->pixelWidth *= sx;
        small.geo->groundPixelWidth *= sx;
        small.geo->pixelHeight *= sy;
        small.geo->groundPixelHeight *= sy;
    }
    return small;
}
