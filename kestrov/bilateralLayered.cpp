#include "bilateralLevels.h"

#include "gaussian.h"
#include "linePasses.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrov {

namespace {

// Marks the empty second slot of the last pair of layers.
constexpr int kNone = -1000;

} // namespace

// The smoothed levels of one channel, as floats.
Floats smoothLevels(const Levels &levels, int width, int height, double sigmaS, double sigmaR)
{
    Floats result = allocateFloats(levels.size());
    std::fill_n(result.get(), levels.size(), 0.0f);
    // Far wider than the levels, the result is nearly linear in the level
    // of the layer: layers 0 and 255 alone, in one pass, interpolated
    // linearly.
    const bool linear = sigmaR >= kTwoLayerLevels;
    const int layers =
        linear ? 2 : int(std::clamp(std::ceil(255.0 / (kLayerSpacing * sigmaR)) + 1.0, 2.0, 256.0));
    const double spacing = 255.0 / (layers - 1);
    // Layers -1 and `layers` lie just outside 0..255, for the interpolation
    // at the ends.

    std::array<bool, 256> present{};
    for (std::uint8_t v : levels)
        present[v] = true;
    // A layer only serves the pixels within two spacings of its level.
    auto needed = [&](int k) {
        const double v = k * spacing;
        for (int level = std::max(0, int(std::ceil(v - 2 * spacing)));
             level <= std::min(255, int(v + 2 * spacing)); ++level)
            if (present[level] && std::abs(level - v) < 2 * spacing)
                return true;
        return false;
    };

    std::vector<int> todo;
    for (int k = linear ? 0 : -1; k <= (linear ? 1 : layers); ++k)
        if (linear || needed(k))
            todo.push_back(k);

    const GaussianLine gaussian(sigmaS);
    auto line = [&](float *x, int n, int) { gaussian(x, n); };
    // Two layers per picture: weighted level and weight of each.
    FloatImage layer(width, height);
    for (std::size_t t = 0; t < todo.size(); t += 2) {
        const int pair[2] = {todo[t], t + 1 < todo.size() ? todo[t + 1] : kNone};
        std::array<float, 256> weight[2], interpolation[2];
        for (int j = 0; j < 2; ++j)
            for (int level = 0; level < 256; ++level) {
                const double d = level - pair[j] * spacing;
                const double w =
                    pair[j] == kNone ? 0.0 : std::exp(-0.5 * d * d / (sigmaR * sigmaR));
                weight[j][level] = w < 1e-30 ? 0.0f : float(w);
                interpolation[j][level] = pair[j] == kNone ? 0.0f
                                          : linear
                                              ? float(std::max(0.0, 1.0 - std::abs(d) / spacing))
                                              : float(cubicWeight(d / spacing));
            }
        // Made straight into the lanes of the row pass.
        auto load = [&](float *lanes, int firstRow) {
            const std::uint8_t *rows[kStripPixels];
            for (int r = 0; r < kStripPixels; ++r)
                rows[r] = levels.data() +
                          std::size_t(std::min(firstRow + r, height - 1)) * std::size_t(width);
            for (int x = 0; x < width; ++x) {
                float *lane = lanes + std::size_t(x) * kStripFloats;
                for (int r = 0; r < kStripPixels; ++r) {
                    const std::uint8_t level = rows[r][x];
                    const float w0 = weight[0][level], w1 = weight[1][level];
                    lane[4 * r + 0] = w0 * level;
                    lane[4 * r + 1] = w0;
                    lane[4 * r + 2] = w1 * level;
                    lane[4 * r + 3] = w1;
                }
            }
        };
        // Each strip, once smoothed, adds its share to the result at once.
        auto accumulate = [&](const float *strip, int s) {
            const int first = s * kStripPixels, columns = std::min(kStripPixels, width - first);
            for (int y = 0; y < height; ++y) {
                const std::uint8_t *src =
                    levels.data() + std::size_t(y) * std::size_t(width) + first;
                float *target = result.get() + std::size_t(y) * std::size_t(width) + first;
                const float *row = strip + std::size_t(y) * kStripFloats;
                // Where a share is not 0 the pixel's own weight keeps den
                // well above 0; elsewhere the tiny term only guards 0 / 0.
                float share0[kStripPixels], share1[kStripPixels];
                for (int j = 0; j < kStripPixels; ++j) {
                    const std::uint8_t level = src[std::min(j, columns - 1)];
                    share0[j] = interpolation[0][level];
                    share1[j] = interpolation[1][level];
                }
                float add[kStripPixels];
                for (int j = 0; j < kStripPixels; ++j) {
                    const float *p = row + std::ptrdiff_t(j) * kChannels;
                    add[j] =
                        share0[j] * p[0] / (p[1] + 1e-30f) + share1[j] * p[2] / (p[3] + 1e-30f);
                }
                for (int j = 0; j < columns; ++j)
                    target[j] += add[j];
            }
        };
        forEachRowFrom(load, layer, line);
        forEachColumnStripThen(layer, line, accumulate);
    }
    return result;
}

} // namespace kestrov
