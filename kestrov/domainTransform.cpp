#include "domainTransform.h"

#include "linePasses.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kestrov {

namespace {

constexpr int kIterations = 3;

int largestChannelStep(TFColor32 a, TFColor32 b)
{
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        most = std::max(most, d < 0 ? -d : d);
    }
    return most;
}

// Steps to the left neighbour and to the upper neighbour, per pixel.
struct Steps {
    std::vector<std::uint8_t> left, up;
};

Steps measureSteps(const TFImage &source)
{
    const std::size_t w = std::size_t(source.width), h = std::size_t(source.height);
    Steps steps{std::vector<std::uint8_t>(w * h), std::vector<std::uint8_t>(w * h)};
    parallelFor(h, [&](std::size_t begin, std::size_t end) {
        for (std::size_t y = begin; y < end; ++y) {
            const TFColor32 *row = source.pixels + y * w;
            const TFColor32 *above = y > 0 ? row - w : row;
            for (std::size_t x = 0; x < w; ++x) {
                steps.left[y * w + x] = std::uint8_t(x > 0 ? largestChannelStep(row[x], row[x - 1]) : 0);
                steps.up[y * w + x] = std::uint8_t(largestChannelStep(row[x], above[x]));
            }
        }
    });
    return steps;
}

// J(i) = (1 - w(i)) I(i) + w(i) J(i-1) forward, then the mirror backward,
// with w(i) the feedback across the step between elements i-1 and i.
template <int L>
void recursivePass(float *x, int n, const float *weights)
{
    for (int i = 1; i < n; ++i) {
        float *cur = x + std::size_t(i) * L;
        const float *prev = cur - L;
        const float *w = weights + std::size_t(i) * L;
        for (int l = 0; l < L; ++l)
            cur[l] += w[l] * (prev[l] - cur[l]);
    }
    for (int i = n - 2; i >= 0; --i) {
        float *cur = x + std::size_t(i) * L;
        const float *next = cur + L;
        const float *w = weights + std::size_t(i + 1) * L;
        for (int l = 0; l < L; ++l)
            cur[l] += w[l] * (next[l] - cur[l]);
    }
}

} // namespace

void domainTransformBlur(FloatImage &image, const TFImage &source, double sigma)
{
    if (!(sigma > 0))
        return;
    const Steps steps = measureSteps(source);
    const std::size_t w = std::size_t(source.width);
    const int channels = image.channels;
    for (int iteration = 0; iteration < kIterations; ++iteration) {
        const double sigmaH = sigma * std::sqrt(3.0) * std::pow(2.0, kIterations - 1 - iteration) /
                              std::sqrt(std::pow(4.0, kIterations) - 1.0);
        const double feedback = std::exp(-std::sqrt(2.0) / sigmaH);
        // Distance across a step of s levels: 1 + (sigma / edge sigma) * s / 255.
        std::array<float, 256> lut{};
        for (int s = 0; s < 256; ++s)
            lut[s] = float(std::pow(feedback, 1.0 + sigma / kEdgeSigma * s / 255.0));

        forEachRow(image, [&]<int L>(float *x, int n, int y) {
            float *weights = scratch(std::size_t(n) * L);
            const std::uint8_t *row = steps.left.data() + std::size_t(y) * w;
            for (int i = 0; i < n; ++i)
                for (int l = 0; l < L; ++l)
                    weights[std::size_t(i) * L + l] = lut[row[i]];
            recursivePass<L>(x, n, weights);
        });
        forEachColumnStrip(image, [&]<int L>(float *x, int n, int strip) {
            float *weights = scratch(std::size_t(n) * L);
            const std::size_t firstFloat = std::size_t(strip) * L;
            for (int i = 0; i < n; ++i) {
                const std::uint8_t *row = steps.up.data() + std::size_t(i) * w;
                for (int l = 0; l < L; ++l) {
                    // Lanes past the last column are padding; any weight will do.
                    const std::size_t pixel = std::min((firstFloat + l) / std::size_t(channels), w - 1);
                    weights[std::size_t(i) * L + l] = lut[row[pixel]];
                }
            }
            recursivePass<L>(x, n, weights);
        });
    }
}

} // namespace kestrov
