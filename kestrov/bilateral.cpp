#include "kestrov/bilateral.h"
#include "kestrov/bilateralLevels.h"

#include "kestrov/gaussian.h"

#include "kestrov/parallelFor.h"
#include "kestrov/targetClones.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace kestrov {

namespace {

// The per-pixel passes around the smoothing, built for AVX2 too: at small
// domain sigmas they cost a quarter as much as the smoothing itself.
KESTROV_CLONES void levelsOf(const TFColor32 *pixels, std::size_t count, int shift,
                             std::uint8_t *levels)
{
    for (std::size_t i = 0; i < count; ++i)
        levels[i] = std::uint8_t(pixels[i] >> shift);
}

// Blue's levels, and whether green and red equal blue throughout.
KESTROV_CLONES bool blueLevelsOfGrey(const TFColor32 *pixels, std::size_t count,
                                     std::uint8_t *levels)
{
    TFColor32 differ = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const TFColor32 p = pixels[i];
        levels[i] = std::uint8_t(p);
        differ |= (p ^ (p >> 8)) & 0xFFFFu;
    }
    return differ == 0;
}

inline std::uint32_t toLevel(float value)
{
    float v = value + 0.5f;
    v = v >= 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f;
    return std::uint32_t(v);
}

KESTROV_CLONES void writeGrey(const float *grey, const TFColor32 *in, TFColor32 *out,
                              std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = (in[i] & 0xFF000000u) | toLevel(grey[i]) * 0x010101u;
}

KESTROV_CLONES void writeLevels(const float *values, TFColor32 *out, std::size_t count, int shift)
{
    const TFColor32 keep = ~(TFColor32(0xFF) << shift);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = (out[i] & keep) | (toLevel(values[i]) << shift);
}

Levels channelLevels(const TFImage &in, int shift)
{
    Levels levels(std::size_t(in.width) * std::size_t(in.height));
    parallelFor(levels.size(), [&](std::size_t begin, std::size_t end) {
        levelsOf(in.pixels + begin, end - begin, shift, levels.data() + begin);
    });
    return levels;
}

// Blue's levels into `levels`, and whether the picture is grey.
bool greyLevels(const TFImage &in, Levels &levels)
{
    levels.resize(std::size_t(in.width) * std::size_t(in.height));
    std::atomic<bool> grey{true};
    parallelFor(levels.size(), [&](std::size_t begin, std::size_t end) {
        if (!blueLevelsOfGrey(in.pixels + begin, end - begin, levels.data() + begin))
            grey.store(false, std::memory_order_relaxed);
    });
    return grey.load();
}

// Measured on depth maps, one core, 1024 x 1024. The direct sum's cost
// grows with the square of the domain sigma, and its window narrows with
// the range sigma; the tiled sum's grows with the layers a tile needs, many
// for narrow range sigmas, and falls where the cells grow to 2 pixels. The
// direct sum is the faster below these domain sigmas.
double directBelowDomain(double sigmaR)
{
    struct Crossing {
        double belowRange, domain;
    };
    static constexpr Crossing crossings[] = {{2.0, 2.5},  {3.0, 1.95},  {6.0, 1.7},
                                             {10.0, 1.5}, {20.0, 1.35}, {40.0, 1.15}};
    for (const Crossing &c : crossings)
        if (sigmaR < c.belowRange)
            return c.domain;
    return 1.1;
}

// Up to this the plain Gaussian's direct kernel along the rows beats the
// two layers; beyond it they take over.
constexpr double kGaussianUpToDomain = 12.0;

// Up to this the tiled sum beats the recursive layers at every range sigma
// below kTwoLayerLevels; beyond it a tile's neighbourhood grows too large.
constexpr double kTiledUpToDomain = 12.0;

Floats smoothChannel(const Levels &levels, int width, int height, double sigmaS, double sigmaR)
{
    if (sigmaR >= kGaussianLevels && sigmaS <= kGaussianUpToDomain)
        return smoothLevelsGaussian(levels, width, height, sigmaS);
    if (sigmaR >= kTwoLayerLevels)
        return smoothLevels(levels, width, height, sigmaS, sigmaR);
    if (sigmaS < directBelowDomain(sigmaR))
        return smoothLevelsDirect(levels, width, height, sigmaS, sigmaR);
    if (sigmaS <= kTiledUpToDomain)
        return smoothLevelsTiled(levels, width, height, sigmaS, sigmaR);
    return smoothLevels(levels, width, height, sigmaS, sigmaR);
}

} // namespace

void bilateralSmooth(const TFImage &in, TFImage &out, double domainSigma, double rangeSigma)
{
    const std::size_t count = std::size_t(in.width) * std::size_t(in.height);
    Levels levels;
    if (greyLevels(in, levels)) {
        const Floats smooth = smoothChannel(levels, in.width, in.height, domainSigma, rangeSigma);
        // All three channels in one pass; alpha from the input.
        parallelFor(count, [&](std::size_t begin, std::size_t end) {
            writeGrey(smooth.get() + begin, in.pixels + begin, out.pixels + begin, end - begin);
        });
        return;
    }
    // Alpha passes through; red, green and blue are written below, blue
    // from the levels already taken.
    std::copy(in.pixels, in.pixels + count, out.pixels);
    for (int shift : {0, 8, 16}) {
        if (shift != 0)
            levels = channelLevels(in, shift);
        const Floats smooth = smoothChannel(levels, in.width, in.height, domainSigma, rangeSigma);
        parallelFor(count, [&](std::size_t begin, std::size_t end) {
            writeLevels(smooth.get() + begin, out.pixels + begin, end - begin, shift);
        });
    }
}

void bilateralSmoothPlane(const float *in, float *out, int width, int height, double domainSigma,
                          double rangeSigma, double range)
{
    // Thresholds in levels, here as fractions of the range.
    const double perLevel = range / 255.0;
    if (rangeSigma >= kGaussianLevels * perLevel && domainSigma <= kGaussianUpToDomain) {
        gaussianBlurPlane(in, out, width, height, domainSigma);
        return;
    }
    const std::size_t count = std::size_t(width) * std::size_t(height);
    const auto [low, high] = std::minmax_element(in, in + count);
    const float lowest = *low, span = *high - *low;
    if (!(span > 0.0f)) { // one height throughout: nothing to smooth
        std::copy_n(in, count, out);
        return;
    }
    // The layers run from 0 to the span.
    Floats shifted = allocateFloats(count);
    parallelFor(count, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            shifted[i] = in[i] - lowest;
    });
    const Floats smooth =
        smoothSamples(shifted.get(), width, height, double(span), domainSigma, rangeSigma);
    parallelFor(count, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            out[i] = smooth[i] + lowest;
    });
}

} // namespace kestrov
