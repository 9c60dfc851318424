/*
 * Filters one line of n elements in place, with the 64 lanes of an element computed side by side.
 * The convolution and the box read from a padded copy in per-thread scratch, so they can overwrite
 * the line as they go. The recursive Gaussian sums a forward and a backward sweep, while the
 * feedback filters run their backward sweep on the output of the forward one. Lines need at least
 * one element, since the end values supply the borders.
 */
#include "kestrov/lineKernels.h"

#include "kestrov/linePasses.h"
#include "kestrov/targetClones.h"

namespace kestrov {

namespace {
constexpr int L = kStripFloats;
}

KESTROV_CLONES void convolveLine(float *x, int n, const float *k, int reach)
{
    // The padding lets the taps reach past both ends without a bounds test. Row lanes live in
    // scratch slot 2, so this use of slot 0 does not overwrite the line being filtered.
    float *padded = scratch(std::size_t(n + 2 * reach) * L);
    padReplicate<L>(x, n, reach, padded);
    for (int i = 0; i < n; ++i) {
        const float *c = padded + std::size_t(i + reach) * L;
        float acc[L];
        for (int l = 0; l < L; ++l)
            acc[l] = k[0] * c[l];
        for (int j = 1; j <= reach; ++j) {
            const float *a = c - std::size_t(j) * L;
            const float *b = c + std::size_t(j) * L;
            for (int l = 0; l < L; ++l)
                acc[l] += k[j] * (a[l] + b[l]);
        }
        for (int l = 0; l < L; ++l)
            x[std::size_t(i) * L + l] = acc[l];
    }
}

KESTROV_CLONES void dericheLine(float *x, int n, const Deriche &coefficients)
{
    // A local copy, as stores through the float pointers could otherwise count as changes to the
    // coefficients and force reloads inside the loops.
    const Deriche d = coefficients;
    // The causal part goes to scratch, as the anticausal part still reads
    // the input; it then reads each input element once before replacing it.
    float *causal = scratch(std::size_t(n) * L);
    float p1r[L], p1i[L], p2r[L], p2i[L];
    // Causal part, n >= 0 of the kernel.
    for (int l = 0; l < L; ++l) {
        // v / (1 - z) is the sum v (1 + z + z^2 + ...). One more step gives v + z v / (1 - z), the
        // same value again, so a constant line starts without a transient.
        const float v = x[l];
        p1r[l] = v * d.s1r, p1i[l] = v * d.s1i, p2r[l] = v * d.s2r, p2i[l] = v * d.s2i;
    }
    for (int i = 0; i < n; ++i) {
        const float *v = x + std::size_t(i) * L;
        float *y = causal + std::size_t(i) * L;
        for (int l = 0; l < L; ++l) {
            // Complex step p = v + z p for each pole, in separate real and imaginary parts; the
            // output needs only the real part of a p.
            const float r1 = v[l] + d.z1r * p1r[l] - d.z1i * p1i[l];
            const float i1 = d.z1r * p1i[l] + d.z1i * p1r[l];
            const float r2 = v[l] + d.z2r * p2r[l] - d.z2i * p2i[l];
            const float i2 = d.z2r * p2i[l] + d.z2i * p2r[l];
            p1r[l] = r1, p1i[l] = i1, p2r[l] = r2, p2i[l] = i2;
            y[l] = d.a1r * r1 - d.a1i * i1 + d.a2r * r2 - d.a2i * i2;
        }
    }
    // Anticausal part, n >= 1: u(i) = z (x(i+1) + u(i+1)); after the line
    // the state is z / (1 - z) = 1 / (1 - z) - 1 times the last value.
    float next[L]; // input element i + 1, before it was replaced
    for (int l = 0; l < L; ++l) {
        const float v = x[std::size_t(n - 1) * L + l];
        next[l] = v;
        p1r[l] = v * (d.s1r - 1), p1i[l] = v * d.s1i, p2r[l] = v * (d.s2r - 1), p2i[l] = v * d.s2i;
    }
    for (int i = n - 1; i >= 0; --i) {
        float *y = x + std::size_t(i) * L;
        const float *c = causal + std::size_t(i) * L;
        // The starting state is already u(n - 1), so the last element takes no recursion step.
        if (i < n - 1)
            for (int l = 0; l < L; ++l) {
                const float q1r = next[l] + p1r[l], q1i = p1i[l];
                const float q2r = next[l] + p2r[l], q2i = p2i[l];
                p1r[l] = d.z1r * q1r - d.z1i * q1i;
                p1i[l] = d.z1r * q1i + d.z1i * q1r;
                p2r[l] = d.z2r * q2r - d.z2i * q2i;
                p2i[l] = d.z2r * q2i + d.z2i * q2r;
            }
        for (int l = 0; l < L; ++l) {
            // The input must be saved before y replaces it, because the element to the left still
            // needs it.
            next[l] = y[l];
            y[l] = c[l] + d.a1r * p1r[l] - d.a1i * p1i[l] + d.a2r * p2r[l] - d.a2i * p2i[l];
        }
    }
}

KESTROV_CLONES void boxLine(float *x, int n, int r)
{
    // The running sum reads up to r + 1 past the end.
    const int pad = r + 1;
    float *padded = scratch(std::size_t(n + 2 * pad) * L);
    padReplicate<L>(x, n, pad, padded);
    const float scale = 1.0f / float(2 * r + 1);
    const float *centre = padded + std::size_t(pad) * L;
    float sum[L];
    for (int l = 0; l < L; ++l)
        sum[l] = 0;
    for (int j = -r; j <= r; ++j)
        for (int l = 0; l < L; ++l)
            sum[l] += centre[std::ptrdiff_t(j) * L + l];
    for (int i = 0; i < n; ++i) {
        const float *enter = centre + std::ptrdiff_t(i + r + 1) * L;
        const float *leave = centre + std::ptrdiff_t(i - r) * L;
        float *y = x + std::size_t(i) * L;
        for (int l = 0; l < L; ++l) {
            y[l] = sum[l] * scale;
            sum[l] += enter[l] - leave[l];
        }
    }
}

namespace {
// 64 lanes hold 16 pixels, so a weight row for feedbackPixels has 16 floats per element.
constexpr int kPixels = L / kChannels;
} // namespace

namespace {

// The feedback raised to 2^S: each iteration of the domain transform
// squares it, done here on the fly rather than by writing it back.
template <int S>
inline float raised(float w)
{
    // With S = 2, a feedback of 0.9 becomes 0.81 and then 0.6561.
    for (int i = 0; i < S; ++i)
        w *= w;
    return w;
}

template <int S>
inline __attribute__((always_inline)) void feedbackPixels(float *x, int n, const float *weights)
{
    // Pixel4 is a 16-byte vector, so x must be aligned to 16 bytes.
    auto *px = reinterpret_cast<Pixel4 *>(x);
    for (int i = 1; i < n; ++i) {
        Pixel4 *cur = px + std::size_t(i) * kPixels;
        const Pixel4 *prev = cur - kPixels;
        const float *w = weights + std::size_t(i) * kPixels;
        for (int p = 0; p < kPixels; ++p)
            cur[p] += raised<S>(w[p]) * (prev[p] - cur[p]);
    }
    for (int i = n - 2; i >= 0; --i) {
        Pixel4 *cur = px + std::size_t(i) * kPixels;
        const Pixel4 *next = cur + kPixels;
        // The gap to the next element has its weight at i + 1; both sweeps thus use the same
        // feedback across a given edge.
        const float *w = weights + std::size_t(i + 1) * kPixels;
        for (int p = 0; p < kPixels; ++p)
            cur[p] += raised<S>(w[p]) * (next[p] - cur[p]);
    }
}

// Same two sweeps as feedbackPixels, but weights holds 64 floats per element, so neighbouring
// lanes do not share a feedback.
template <int S>
inline __attribute__((always_inline)) void feedbackEachLane(float *x, int n, const float *weights)
{
    for (int i = 1; i < n; ++i) {
        float *cur = x + std::size_t(i) * L;
        const float *prev = cur - L, *w = weights + std::size_t(i) * L;
        for (int l = 0; l < L; ++l)
            cur[l] += raised<S>(w[l]) * (prev[l] - cur[l]);
    }
    for (int i = n - 2; i >= 0; --i) {
        float *cur = x + std::size_t(i) * L;
        const float *next = cur + L, *w = weights + std::size_t(i + 1) * L;
        for (int l = 0; l < L; ++l)
            cur[l] += raised<S>(w[l]) * (next[l] - cur[l]);
    }
}

} // namespace

KESTROV_CLONES void feedbackLine(float *x, int n, const float *weights, int squarings)
{
    // The count becomes a template argument, so the squaring loop has a fixed length within the
    // inner loops. Values other than 0 and 1 are treated as 2.
    switch (squarings) {
    case 0: feedbackPixels<0>(x, n, weights); break;
    case 1: feedbackPixels<1>(x, n, weights); break;
    default: feedbackPixels<2>(x, n, weights); break;
    }
}

KESTROV_CLONES void feedbackLanes(float *x, int n, const float *weights, int squarings)
{
    switch (squarings) {
    case 0: feedbackEachLane<0>(x, n, weights); break;
    case 1: feedbackEachLane<1>(x, n, weights); break;
    default: feedbackEachLane<2>(x, n, weights); break;
    }
}

} // namespace kestrov
