#include "domainTransform.h"

#include "lineKernels.h"
#include "linePasses.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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

// Grey pictures (red = green = blue, one alpha throughout) are smoothed as
// one plane: kStripFloats grey pixels per lane instead of 16 of four
// channels. The plane is stored as strips of kStripFloats columns.
constexpr int G = kStripFloats;

bool greyWithOneAlpha(const TFImage &in)
{
    const std::size_t count = std::size_t(in.width) * std::size_t(in.height);
    const TFColor32 alpha = in.pixels[0] & 0xFF000000u;
    for (std::size_t i = 0; i < count; ++i) {
        const TFColor32 p = in.pixels[i];
        const TFColor32 b = p & 0xFF;
        if ((p & 0xFF000000u) != alpha || (((p >> 8) & 0xFF) != b) || (((p >> 16) & 0xFF) != b))
            return false;
    }
    return true;
}

// 64 x 64 blocks between a strip and the lanes of a row block.
void stripToLanes(const float *strip, int firstRow, int rows, float *lanes, int columns)
{
    for (int r = 0; r < G; ++r) {
        const float *row = strip + std::size_t(std::min(firstRow + r, rows - 1)) * G;
        for (int j = 0; j < columns; ++j)
            lanes[std::size_t(j) * G + std::size_t(r)] = row[j];
    }
}

void lanesToStrip(const float *lanes, int firstRow, float *strip, int columns)
{
    for (int r = 0; r < G; ++r) {
        float *row = strip + std::size_t(firstRow + r) * G;
        for (int j = 0; j < columns; ++j)
            row[j] = lanes[std::size_t(j) * G + std::size_t(r)];
    }
}

void greyDomainTransform(const TFImage &source, TFImage &out, const std::array<float, 256> &lut)
{
    const int w = source.width, h = source.height;
    const int strips = (w + G - 1) / G, blocks = (h + G - 1) / G, paddedHeight = blocks * G;
    const std::size_t stripSize = std::size_t(paddedHeight) * G;
    Floats plane = allocateFloats(std::size_t(strips) * stripSize);
    // Lanes ([block][x][row]) for the rows, ([strip][y][column]) for the columns.
    Floats left = allocateFloats(std::size_t(blocks) * std::size_t(w) * G);
    Floats up = allocateFloats(std::size_t(strips) * std::size_t(h) * G);
    // Columns past the picture are filtered along; keep them finite.
    if (w % G != 0) {
        std::fill_n(plane.get() + std::size_t(strips - 1) * stripSize, stripSize, 0.0f);
        std::fill_n(up.get() + std::size_t(strips - 1) * std::size_t(h) * G, std::size_t(h) * G,
                    0.0f);
    }
    auto grey = [&](int x, int y) {
        return int(source.pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] & 0xFF);
    };
    parallelFor(std::size_t(blocks), [&](std::size_t begin, std::size_t end) {
        for (std::size_t b = begin; b < end; ++b)
            for (int r = 0; r < G; ++r) {
                // Rows past the picture repeat its last row, as the lanes do.
                const int y = std::min(int(b) * G + r, h - 1);
                float *lanes = left.get() + b * std::size_t(w) * G + std::size_t(r);
                lanes[0] = lut[0];
                for (int x = 1; x < w; ++x)
                    lanes[std::size_t(x) * G] =
                        lut[std::size_t(std::abs(grey(x, y) - grey(x - 1, y)))];
                if (int(b) * G + r >= h)
                    continue;
                for (int x = 0; x < w; ++x)
                    up[(std::size_t(x / G) * std::size_t(h) + std::size_t(y)) * G +
                       std::size_t(x % G)] =
                        lut[std::size_t(std::abs(grey(x, y) - grey(x, std::max(y - 1, 0))))];
            }
    });

    int iteration = 0;
    auto rowPass = [&](std::size_t begin, std::size_t end) {
        float *lanes = scratch(std::size_t(w) * G, 2);
        for (std::size_t b = begin; b < end; ++b) {
            const int first = int(b) * G;
            if (iteration == 0) {
                for (int r = 0; r < G; ++r) {
                    const TFColor32 *row =
                        source.pixels + std::size_t(std::min(first + r, h - 1)) * std::size_t(w);
                    for (int x = 0; x < w; ++x)
                        lanes[std::size_t(x) * G + std::size_t(r)] = float(row[x] & 0xFF);
                }
            } else {
                for (int s = 0; s < strips; ++s)
                    stripToLanes(plane.get() + std::size_t(s) * stripSize, first, h,
                                 lanes + std::size_t(s) * G * G, std::min(G, w - s * G));
            }
            feedbackLanes(lanes, w, left.get() + b * std::size_t(w) * G, iteration);
            for (int s = 0; s < strips; ++s)
                lanesToStrip(lanes + std::size_t(s) * G * G, first,
                             plane.get() + std::size_t(s) * stripSize, std::min(G, w - s * G));
        }
    };
    auto columnPass = [&](std::size_t begin, std::size_t end) {
        for (std::size_t s = begin; s < end; ++s) {
            float *strip = plane.get() + s * stripSize;
            feedbackLanes(strip, h, up.get() + s * std::size_t(h) * G, iteration);
            if (iteration + 1 < kIterations)
                continue;
            const int first = int(s) * G, columns = std::min(G, w - first);
            const TFColor32 alpha = source.pixels[0] & 0xFF000000u;
            for (int y = 0; y < h; ++y) {
                const float *row = strip + std::size_t(y) * G;
                TFColor32 *target =
                    out.pixels + std::size_t(y) * std::size_t(w) + std::size_t(first);
                for (int j = 0; j < columns; ++j) {
                    const auto v = TFColor32(std::min(std::max(0.0f, row[j] + 0.5f), 255.0f));
                    target[j] = alpha | (v << 16) | (v << 8) | v;
                }
            }
        }
    };
    // The edges are measured before anything is written, so out may be source.
    for (; iteration < kIterations; ++iteration) {
        parallelFor(std::size_t(blocks), rowPass);
        parallelFor(std::size_t(strips), columnPass);
    }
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
    if (greyWithOneAlpha(source)) {
        greyDomainTransform(source, out, lut);
        return;
    }
    Feedback f = firstFeedback(source, image, lut);

    int iteration = 0;
    // Each iteration halves sigma_H, which squares every feedback a^d.
    auto rows = [&](float *x, int n, int firstRow) {
        feedbackLine(x, n, f.left.get() + std::size_t(firstRow) * w, iteration);
    };
    auto columns = [&](float *x, int n, int firstFloat) {
        feedbackLine(x, n, f.up.get() + std::size_t(firstFloat / kChannels) * h, iteration);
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
