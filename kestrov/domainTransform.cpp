#include "domainTransform.h"

#include "lineKernels.h"
#include "linePasses.h"

#include <array>
#include <cmath>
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

// Feedback across the step to the left and to the upper neighbour, per pixel.
struct Feedback {
    std::vector<float> left, up;
};

Feedback firstFeedback(const TFImage &source, const std::array<float, 256> &lut)
{
    const std::size_t w = std::size_t(source.width), h = std::size_t(source.height);
    Feedback f{std::vector<float>(w * h), std::vector<float>(w * h)};
    parallelFor(h, [&](std::size_t begin, std::size_t end) {
        for (std::size_t y = begin; y < end; ++y) {
            const TFColor32 *row = source.pixels + y * w;
            const TFColor32 *above = y > 0 ? row - w : row;
            for (std::size_t x = 0; x < w; ++x) {
                f.left[y * w + x] = lut[x > 0 ? largestChannelStep(row[x], row[x - 1]) : 0];
                f.up[y * w + x] = lut[largestChannelStep(row[x], above[x])];
            }
        }
    });
    return f;
}

// Each iteration halves sigma_H, which squares every feedback a^d.
void square(std::vector<float> &values)
{
    parallelFor(values.size() / 4096 + 1, [&](std::size_t begin, std::size_t end) {
        const std::size_t last = std::min(values.size(), end * 4096);
        for (std::size_t i = begin * 4096; i < last; ++i)
            values[i] *= values[i];
    });
}

constexpr int kPixelsPerLine = kStripFloats / kChannels;

} // namespace

void domainTransformBlur(FloatImage &image, const TFImage &source, double sigma)
{
    if (!(sigma > 0))
        return;
    const std::size_t w = std::size_t(source.width);
    const int h = source.height;
    const double sigmaH = sigma * std::sqrt(3.0) * std::pow(2.0, kIterations - 1) /
                          std::sqrt(std::pow(4.0, kIterations) - 1.0);
    const double feedback = std::exp(-std::sqrt(2.0) / sigmaH);
    // Distance across a step of s levels: 1 + (sigma / edge sigma) * s / 255.
    std::array<float, 256> lut{};
    for (int s = 0; s < 256; ++s)
        lut[s] = float(std::pow(feedback, 1.0 + sigma / kEdgeSigma * s / 255.0));
    Feedback f = firstFeedback(source, lut);

    for (int iteration = 0; iteration < kIterations; ++iteration) {
        if (iteration > 0) {
            square(f.left);
            square(f.up);
        }
        forEachRow(image, [&]<int L>(float *x, int n, int firstRow) {
            float *weights = scratch(std::size_t(n) * kPixelsPerLine);
            for (int r = 0; r < kPixelsPerLine; ++r) {
                const float *row = f.left.data() + std::size_t(std::min(firstRow + r, h - 1)) * w;
                for (int i = 0; i < n; ++i)
                    weights[std::size_t(i) * kPixelsPerLine + r] = row[i];
            }
            feedbackLine(x, n, weights);
        });
        forEachColumnStrip(image, [&]<int L>(float *x, int n, int firstFloat) {
            float *weights = scratch(std::size_t(n) * kPixelsPerLine);
            const std::size_t firstPixel = std::size_t(firstFloat) / kChannels;
            for (int i = 0; i < n; ++i) {
                const float *row = f.up.data() + std::size_t(i) * w;
                float *target = weights + std::size_t(i) * kPixelsPerLine;
                if (firstPixel + kPixelsPerLine <= w) {
                    std::memcpy(target, row + firstPixel, kPixelsPerLine * sizeof(float));
                    continue;
                }
                // Lanes past the last column are padding; any weight will do.
                for (int j = 0; j < kPixelsPerLine; ++j)
                    target[j] = row[std::min(firstPixel + j, w - 1)];
            }
            feedbackLine(x, n, weights);
        });
    }
}

} // namespace kestrov
