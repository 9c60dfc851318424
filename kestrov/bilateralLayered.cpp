#include "kestrov/bilateralLevels.h"

#include "kestrov/gaussian.h"
#include "kestrov/linePasses.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrov {

namespace {

// Marks the empty second slot of the last pair of layers.
constexpr int kNone = -1000;

// The layers' grid over one channel's samples, and the range weight and
// interpolation share of a pair of layers at each sample. Levels take both
// from tables; float samples (0 to `span`) compute them.
struct LevelSamples {
    using Sample = std::uint8_t;
    const Levels &levels;
    std::array<bool, 256> present{};

    static constexpr double span = 255.0;
    // Levels are whole: a layer on every one is the exact sum.
    static constexpr int maxLayers = 256;

    explicit LevelSamples(const Levels &l) : levels(l)
    {
        for (std::uint8_t v : levels)
            present[v] = true;
    }
    const Sample *data() const { return levels.data(); }
    bool anyNear(double v, double reach) const
    {
        for (int level = std::max(0, int(std::ceil(v - reach)));
             level <= std::min(255, int(v + reach)); ++level)
            if (present[level] && std::abs(level - v) < reach)
                return true;
        return false;
    }

    struct Pair {
        std::array<float, 256> weight[2], interpolation[2];
        float weightOf(int j, Sample level) const { return weight[j][level]; }
        float shareOf(int j, Sample level) const { return interpolation[j][level]; }
    };
    Pair pair(const int (&layer)[2], double spacing, double sigmaR, bool linear) const
    {
        Pair p;
        for (int j = 0; j < 2; ++j)
            for (int level = 0; level < 256; ++level) {
                const double d = level - layer[j] * spacing;
                const double w =
                    layer[j] == kNone ? 0.0 : std::exp(-0.5 * d * d / (sigmaR * sigmaR));
                p.weight[j][level] = w < 1e-30 ? 0.0f : float(w);
                p.interpolation[j][level] = layer[j] == kNone ? 0.0f
                                            : linear
                                                ? float(std::max(0.0, 1.0 - std::abs(d) / spacing))
                                                : float(cubicWeight(d / spacing));
            }
        return p;
    }
};

struct FloatSamples {
    using Sample = float;
    const float *values;
    std::size_t count;
    double span;
    // The grid follows the range sigma; this only bounds the work.
    static constexpr int maxLayers = 4096;
    // Which cells of the grid (a spacing wide) hold samples, once known.
    std::vector<bool> occupied{};
    double cell = 1.0;

    const Sample *data() const { return values; }
    void mark(double spacing)
    {
        cell = spacing;
        occupied.assign(std::size_t(std::ceil(span / spacing)) + 2, false);
        for (std::size_t i = 0; i < count; ++i)
            occupied[std::size_t(double(values[i]) / spacing)] = true;
    }
    bool anyNear(double v, double reach) const
    {
        const double firstCell = std::floor((v - reach) / cell), lastCell = (v + reach) / cell;
        // Whole cells between both ends, within the marks; NaN ends find none.
        if (occupied.empty() || !(lastCell >= 0))
            return false;
        const double from = std::max(0.0, firstCell),
                     to = std::min(std::floor(lastCell), double(occupied.size() - 1));
        if (!(from <= to))
            return false;
        for (auto c = std::size_t(from); c <= std::size_t(to); ++c)
            if (occupied[c])
                return true;
        return false;
    }

    struct Pair {
        float centre[2];
        bool none[2];
        float rate, perSpacing;
        bool linear;
        float weightOf(int j, Sample v) const
        {
            const float d = v - centre[j];
            const float w = none[j] ? 0.0f : std::exp(rate * d * d);
            return w < 1e-30f ? 0.0f : w;
        }
        float shareOf(int j, Sample v) const
        {
            if (none[j])
                return 0.0f;
            const float t = (v - centre[j]) * perSpacing;
            return linear ? std::max(0.0f, 1.0f - std::abs(t)) : float(cubicWeight(t));
        }
    };
    Pair pair(const int (&layer)[2], double spacing, double sigmaR, bool linear) const
    {
        Pair p{};
        for (int j = 0; j < 2; ++j) {
            p.centre[j] = float(layer[j] * spacing);
            p.none[j] = layer[j] == kNone;
        }
        p.rate = float(-0.5 / (sigmaR * sigmaR));
        p.perSpacing = float(1.0 / spacing);
        p.linear = linear;
        return p;
    }
};

template <class Samples>
Floats smoothLayers(Samples &samples, int width, int height, double sigmaS, double sigmaR)
{
    using Sample = typename Samples::Sample;
    const std::size_t count = std::size_t(width) * std::size_t(height);
    const Sample *const values = samples.data();
    Floats result = allocateFloats(count);
    std::fill_n(result.get(), count, 0.0f);
    // Far wider than the samples' span, the result is nearly linear in the
    // level of the layer: layers at both ends alone, in one pass,
    // interpolated linearly.
    const double span = samples.span;
    const bool linear = sigmaR >= kTwoLayerLevels / 255.0 * span;
    const int layers = linear ? 2
                              : int(std::clamp(std::ceil(span / (kLayerSpacing * sigmaR)) + 1.0,
                                               2.0, double(Samples::maxLayers)));
    const double spacing = span / (layers - 1);
    // Layers -1 and `layers` lie just outside 0..span, for the
    // interpolation at the ends.
    if constexpr (requires { samples.mark(spacing); })
        samples.mark(spacing);

    // A layer only serves the samples within two spacings of its level.
    std::vector<int> todo;
    for (int k = linear ? 0 : -1; k <= (linear ? 1 : layers); ++k)
        if (linear || samples.anyNear(k * spacing, 2 * spacing))
            todo.push_back(k);

    const GaussianLine gaussian(sigmaS);
    auto line = [&](float *x, int n, int) { gaussian(x, n); };
    // Two layers per picture: weighted level and weight of each.
    FloatImage layer(width, height);
    for (std::size_t t = 0; t < todo.size(); t += 2) {
        const int pair[2] = {todo[t], t + 1 < todo.size() ? todo[t + 1] : kNone};
        const auto weights = samples.pair(pair, spacing, sigmaR, linear);
        // Made straight into the lanes of the row pass.
        auto load = [&](float *lanes, int firstRow) {
            const Sample *rows[kStripPixels];
            for (int r = 0; r < kStripPixels; ++r)
                rows[r] =
                    values + std::size_t(std::min(firstRow + r, height - 1)) * std::size_t(width);
            for (int x = 0; x < width; ++x) {
                float *lane = lanes + std::size_t(x) * kStripFloats;
                for (int r = 0; r < kStripPixels; ++r) {
                    const Sample level = rows[r][x];
                    const float w0 = weights.weightOf(0, level), w1 = weights.weightOf(1, level);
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
                const Sample *src = values + std::size_t(y) * std::size_t(width) + first;
                float *target = result.get() + std::size_t(y) * std::size_t(width) + first;
                const float *row = strip + std::size_t(y) * kStripFloats;
                // Where a share is not 0 the pixel's own weight keeps den
                // well above 0; elsewhere the tiny term only guards 0 / 0.
                float share0[kStripPixels], share1[kStripPixels];
                for (int j = 0; j < kStripPixels; ++j) {
                    const Sample level = src[std::min(j, columns - 1)];
                    share0[j] = weights.shareOf(0, level);
                    share1[j] = weights.shareOf(1, level);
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

} // namespace

// The smoothed levels of one channel, as floats.
Floats smoothLevels(const Levels &levels, int width, int height, double sigmaS, double sigmaR)
{
    LevelSamples samples(levels);
    return smoothLayers(samples, width, height, sigmaS, sigmaR);
}

Floats smoothSamples(const float *values, int width, int height, double span, double sigmaS,
                     double sigmaR)
{
    FloatSamples samples{values, std::size_t(width) * std::size_t(height), span};
    return smoothLayers(samples, width, height, sigmaS, sigmaR);
}

} // namespace kestrov
