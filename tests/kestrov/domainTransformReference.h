// The recursive domain-transform filter (Gastal and Oliveira 2011) written
// out plainly in double precision, for the anisotropic blur to be measured
// against: three iterations of a horizontal then a vertical pass, each a
// recursion forward then backward along every line.
#pragma once

#include "record/tfimage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

// The edge sensitivity documented for the filter: range sigma as a part of
// the full 0..255 range.
inline constexpr double kReferenceEdgeSigma = 0.1;

// Channel c (0..3, in byte order) of pixel i at [4 * i + c].
inline std::vector<double> referenceDomainTransform(const TFImage &in, double sigma)
{
    const int w = in.width, h = in.height, iterations = 3;
    const auto at = [&](int x, int y) { return in.pixels[std::size_t(y) * w + x]; };
    // Distance between neighbours: one step of the domain plus the largest
    // channel difference scaled by sigma over the range sigma.
    const auto distance = [&](TFColor32 p, TFColor32 q) {
        int most = 0;
        for (int shift = 0; shift < 32; shift += 8)
            most = std::max(most, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
        return 1.0 + sigma / kReferenceEdgeSigma * most / 255.0;
    };
    std::vector<double> v(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i)
        for (int c = 0; c < 4; ++c)
            v[4 * i + c] = double((in.pixels[i] >> (8 * c)) & 0xFF);
    // One line of n pixels starting at pixel `first`, `stride` pixels apart;
    // d[k] is the distance between pixels k - 1 and k.
    const auto line = [&](std::size_t first, std::size_t stride, int n, const double *d, double a) {
        for (int c = 0; c < 4; ++c) {
            const auto value = [&](int k) -> double & { return v[4 * (first + k * stride) + c]; };
            for (int k = 1; k < n; ++k) {
                const double f = std::pow(a, d[k]);
                value(k) = (1 - f) * value(k) + f * value(k - 1);
            }
            for (int k = n - 2; k >= 0; --k) {
                const double f = std::pow(a, d[k + 1]);
                value(k) = (1 - f) * value(k) + f * value(k + 1);
            }
        }
    };
    std::vector<double> d(std::size_t(std::max(w, h)));
    for (int i = 0; i < iterations; ++i) {
        const double sigmaH = sigma * std::sqrt(3.0) * std::pow(2.0, iterations - i - 1) /
                              std::sqrt(std::pow(4.0, iterations) - 1);
        const double a = std::exp(-std::sqrt(2.0) / sigmaH);
        for (int y = 0; y < h; ++y) {
            for (int x = 1; x < w; ++x)
                d[x] = distance(at(x, y), at(x - 1, y));
            line(std::size_t(y) * w, 1, w, d.data(), a);
        }
        for (int x = 0; x < w; ++x) {
            for (int y = 1; y < h; ++y)
                d[y] = distance(at(x, y), at(x, y - 1));
            line(std::size_t(x), std::size_t(w), h, d.data(), a);
        }
    }
    return v;
}

// Largest difference in levels between a filtered record and the reference.
inline double largestDifference(const TFImage &out, const std::vector<double> &reference)
{
    double most = 0;
    for (std::size_t i = 0; i < std::size_t(out.width) * out.height; ++i)
        for (int c = 0; c < 4; ++c)
            most = std::max(
                most, std::abs(double((out.pixels[i] >> (8 * c)) & 0xFF) - reference[4 * i + c]));
    return most;
}

// Colour with steps across rows and columns, off the 16-pixel tiles, a
// step in alpha alone, and noise: every channel different, so the grey
// fast path does not apply.
inline std::vector<TFColor32> steppedColours(int w, int h, unsigned seed)
{
    std::vector<TFColor32> pixels(std::size_t(w) * h);
    unsigned state = seed;
    const auto noise = [&] {
        state = state * 1664525u + 1013904223u;
        return int(state >> 28) - 8;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = 90 + int(40 * std::sin(x * 0.13) * std::cos(y * 0.09)) +
                          (x > w / 3 ? 70 : 0) + (y > h / 2 + 3 ? -50 : 0);
            const auto level = [](int l) { return TFColor32(std::clamp(l, 0, 255)); };
            const TFColor32 alpha = x < w / 4 && y < h / 4 ? 120 : 255;
            pixels[std::size_t(y) * w + x] = alpha << 24 | level(v + noise()) << 16 |
                                             level(255 - v + noise()) << 8 |
                                             level((y > 20 ? 200 : 40) + noise());
        }
    return pixels;
}
