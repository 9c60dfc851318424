// The inner loops of the filters, on one line of kStripFloats lanes. Each
// is built twice, for plain x86-64 and for AVX2 with FMA, and the better
// one that the processor runs is chosen when the library loads.
#pragma once

namespace kestrov {

// Deriche's fourth-order Gaussian as two damped complex exponentials:
// h(n) = Re(alpha1 z1^n + alpha2 z2^n) for n >= 0, mirrored for n < 0.
struct Deriche {
    float z1r, z1i, z2r, z2i; // poles
    float a1r, a1i, a2r, a2i; // weights, normalised to unit sum
    float s1r, s1i, s2r, s2i; // 1 / (1 - z): state of a constant line
};

// Symmetric kernel k[0..reach], borders replicated.
void convolveLine(float *x, int n, const float *k, int reach);
// Causal plus anticausal recursion, each started in the state of an
// endless run of the line's end value (replicated borders, exactly).
void dericheLine(float *x, int n, const Deriche &d);
// One running-sum box of radius r, borders replicated.
void boxLine(float *x, int n, int r);
// Recursive smoothing with a feedback per element and pixel lane (four
// channels each), forward then backward; each feedback is used squared
// `squarings` times (0 to 2).
void feedbackLine(float *x, int n, const float *weights, int squarings);
// The same with a feedback per lane: kStripFloats independent grey lines.
void feedbackLanes(float *x, int n, const float *weights, int squarings);

} // namespace kestrov
