#include "bilateral.h"
#include "bilateralLevels.h"

#include "parallelFor.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kestrov {

namespace {

Levels channelLevels(const TFImage &in, int shift)
{
    Levels levels(std::size_t(in.width) * std::size_t(in.height));
    parallelFor(levels.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            levels[i] = std::uint8_t(in.pixels[i] >> shift);
    });
    return levels;
}

bool greyLike(const TFImage &in)
{
    const std::size_t count = std::size_t(in.width) * std::size_t(in.height);
    for (std::size_t i = 0; i < count; ++i) {
        const TFColor32 p = in.pixels[i];
        const TFColor32 b = p & 0xFF;
        if (((p >> 8) & 0xFF) != b || ((p >> 16) & 0xFF) != b)
            return false;
    }
    return true;
}

// Measured on depth maps, one core, 1024 x 1024. The direct sum's cost
// grows with the square of the domain sigma and not with the range sigma;
// the tiled sum's grows with the layers a tile needs, many for narrow range
// sigmas, and falls where the cells grow to 2 pixels. The direct sum is
// the faster below these domain sigmas.
double directBelowDomain(double sigmaR)
{
    if (sigmaR < kNarrowLevels)
        return 2.0;
    return sigmaR < 40.0 ? 1.6 : 1.3;
}

// Up to this the tiled sum beats the recursive layers at every range sigma
// below kTwoLayerLevels; beyond it a tile's neighbourhood grows too large.
constexpr double kTiledUpToDomain = 12.0;

std::vector<float> smoothChannel(const Levels &levels, int width, int height, double sigmaS,
                                 double sigmaR)
{
    if (sigmaR >= kTwoLayerLevels)
        return smoothLevels(levels, width, height, sigmaS, sigmaR);
    if (sigmaS < directBelowDomain(sigmaR))
        return smoothLevelsDirect(levels, width, height, sigmaS, sigmaR);
    if (sigmaS <= kTiledUpToDomain)
        return smoothLevelsTiled(levels, width, height, sigmaS, sigmaR);
    return smoothLevels(levels, width, height, sigmaS, sigmaR);
}

void writeChannel(const std::vector<float> &values, TFImage &out, int shift)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        float v = values[i] + 0.5f;
        v = v >= 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f;
        out.pixels[i] =
            (out.pixels[i] & ~(TFColor32(0xFF) << shift)) | (TFColor32(std::uint8_t(v)) << shift);
    }
}

} // namespace

void bilateralSmooth(const TFImage &in, TFImage &out, double domainSigma, double rangeSigma)
{
    const std::size_t count = std::size_t(in.width) * std::size_t(in.height);
    if (greyLike(in)) {
        const std::vector<float> grey =
            smoothChannel(channelLevels(in, 0), in.width, in.height, domainSigma, rangeSigma);
        // All three channels in one pass; alpha from the input.
        parallelFor(count, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                float v = grey[i] + 0.5f;
                v = v >= 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f;
                out.pixels[i] =
                    (in.pixels[i] & 0xFF000000u) | (TFColor32(std::uint8_t(v)) * 0x010101u);
            }
        });
        return;
    }
    // Alpha passes through; red, green and blue are written below.
    std::copy(in.pixels, in.pixels + count, out.pixels);
    for (int shift : {0, 8, 16})
        writeChannel(
            smoothChannel(channelLevels(in, shift), in.width, in.height, domainSigma, rangeSigma),
            out, shift);
}

} // namespace kestrov
