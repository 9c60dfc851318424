#include "domainTransform.h"

#include "lineKernels.h"
#include "linePasses.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kestrov {

namespace {

constexpr int kIterations = 3;

// Largest channel difference between each pixel of `row` and the same
// pixel of `other`, for a row of w pixels.
void largestSteps(const TFColor32 *row, const TFColor32 *other, std::size_t w, std::uint8_t *steps)
{
    const auto *a = reinterpret_cast<const std::uint8_t *>(row);
    const auto *b = reinterpret_cast<const std::uint8_t *>(other);
    for (std::size_t x = 0; x < w; ++x) {
        int most = 0;
        for (int c = 0; c < 4; ++c) {
            const int d = int(a[4 * x + c]) - int(b[4 * x + c]);
            most = std::max(most, d < 0 ? -d : d);
        }
        steps[x] = std::uint8_t(most);
    }
}

constexpr int kPixelsPerLine = kStripPixels;

// Feedback across the step to the left neighbour, laid out as the lanes of
// the row blocks ([block][x][row in block]), and to the upper neighbour, as
// the lanes of the column strips ([strip][y][column in strip]), so each
// pass reads its weights in place.
struct Feedback {
    Floats left, up;
};

Feedback firstFeedback(const TFImage &source, const FloatImage &image,
                       const std::array<float, 256> &lut)
{
    const std::size_t w = std::size_t(source.width), h = std::size_t(source.height);
    const std::size_t blocks = std::size_t(image.paddedHeight) / kPixelsPerLine;
    Feedback f{allocateFloats(blocks * w * kPixelsPerLine),
               allocateFloats(std::size_t(image.strips) * h * kPixelsPerLine)};
    // Lanes past the last column are padding; any finite weight will do.
    if (w % kPixelsPerLine != 0)
        std::fill_n(f.up.get() + (std::size_t(image.strips) - 1) * h * kPixelsPerLine,
                    h * kPixelsPerLine, 0.0f);
    parallelFor(blocks, [&](std::size_t begin, std::size_t end) {
        std::vector<std::uint8_t> left(w), up(w);
        for (std::size_t b = begin; b < end; ++b)
            for (std::size_t r = 0; r < kPixelsPerLine; ++r) {
                // Rows past the picture repeat its last row, as the lanes do.
                const std::size_t y = std::min(b * kPixelsPerLine + r, h - 1);
                const TFColor32 *row = source.pixels + y * w;
                left[0] = 0;
                largestSteps(row + 1, row, w - 1, left.data() + 1);
                float *lanes = f.left.get() + b * w * kPixelsPerLine + r;
                for (std::size_t x = 0; x < w; ++x)
                    lanes[x * kPixelsPerLine] = lut[left[x]];
                if (b * kPixelsPerLine + r >= h)
                    continue;
                largestSteps(row, y > 0 ? row - w : row, w, up.data());
                for (std::size_t x = 0; x < w; ++x)
                    f.up[((x / kPixelsPerLine) * h + y) * kPixelsPerLine + x % kPixelsPerLine] =
                        lut[up[x]];
            }
    });
    return f;
}

// Each iteration halves sigma_H, which squares every feedback a^d.
void square(float *values, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        values[i] *= values[i];
}

} // namespace

void domainTransformBlur(const TFImage &source, TFImage &out, double sigma)
{
    FloatImage image(source.width, source.height);
    const std::size_t w = std::size_t(source.width), h = std::size_t(source.height);
    const double sigmaH = sigma * std::sqrt(3.0) * std::pow(2.0, kIterations - 1) /
                          std::sqrt(std::pow(4.0, kIterations) - 1.0);
    const double feedback = std::exp(-std::sqrt(2.0) / sigmaH);
    // Distance across a step of s levels: 1 + (sigma / edge sigma) * s / 255.
    std::array<float, 256> lut{};
    for (int s = 0; s < 256; ++s)
        lut[s] = float(std::pow(feedback, 1.0 + sigma / kEdgeSigma * s / 255.0));
    Feedback f = firstFeedback(source, image, lut);

    int iteration = 0;
    // Each line's feedback is read once per iteration: squared right
    // before, while in cache, rather than in a pass of its own.
    auto rows = [&](float *x, int n, int firstRow) {
        float *weights = f.left.get() + std::size_t(firstRow) * w;
        if (iteration > 0)
            square(weights, std::size_t(n) * kPixelsPerLine);
        feedbackLine(x, n, weights);
    };
    auto columns = [&](float *x, int n, int firstFloat) {
        float *weights = f.up.get() + std::size_t(firstFloat / kChannels) * h;
        if (iteration > 0)
            square(weights, std::size_t(n) * kPixelsPerLine);
        feedbackLine(x, n, weights);
    };
    // The edges are measured before anything is written, so out may be source.
    for (; iteration < kIterations; ++iteration) {
        if (iteration == 0)
            forEachRowFrom([&](float *lanes, int first) { loadRows(source, first, lanes); }, image,
                           rows);
        else
            forEachRow(image, rows);
        if (iteration + 1 < kIterations)
            forEachColumnStrip(image, columns);
        else
            forEachColumnStripThen(image, columns,
                                   [&](const float *strip, int s) { storeStrip(strip, s, out); });
    }
}

} // namespace kestrov
