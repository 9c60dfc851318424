/*
 * Blurs a picture or a float plane with a Gaussian, one axis at a time. A GaussianLine settles
 * once, from sigma, whether lines stay as they are, are convolved with sampled taps or go through
 * the recursion, and its call operator follows that choice. Both blur functions build one such
 * object and hand it to both passes; a call does not alter it, so threads can share it.
 */
#include "kestrov/gaussian.h"

#include "kestrov/linePasses.h"
#include "kestrov/planePasses.h"

#include <cmath>
#include <complex>

namespace kestrov {

namespace {

// Below this sigma the recursive approximation loses accuracy and the
// direct kernel is short anyway.
constexpr double kRecursiveFrom = 3.0;

// Deriche's coefficients for the Gaussian, normalised to unit sum.
Deriche dericheCoefficients(double sigma)
{
    using C = std::complex<double>;
    const C z1 = std::exp(C(-1.783, 0.6318) / sigma);
    const C z2 = std::exp(C(-1.723, 1.997) / sigma);
    C a1(1.680, -3.735), a2(-0.6803, 0.2598);
    // Summing a z^n over n >= 0 gives a / (1 - z). Doubling covers both sides but counts n = 0
    // twice, so a1 + a2 comes off once.
    const double total = 2.0 * (a1 / (1.0 - z1) + a2 / (1.0 - z2)).real() - (a1 + a2).real();
    a1 /= total;
    a2 /= total;
    const C s1 = 1.0 / (1.0 - z1), s2 = 1.0 / (1.0 - z2);
    return {float(z1.real()), float(z1.imag()), float(z2.real()), float(z2.imag()),
            float(a1.real()), float(a1.imag()), float(a2.real()), float(a2.imag()),
            float(s1.real()), float(s1.imag()), float(s2.real()), float(s2.imag())};
}

} // namespace

std::vector<float> sampledKernel(double sigma, int reach)
{
    std::vector<double> k(std::size_t(reach) + 1);
    double sum = 0;
    for (int i = 0; i <= reach; ++i) {
        k[i] = std::exp(-0.5 * i * i / (sigma * sigma));
        // A side tap is applied at both +i and -i, so it counts twice.
        sum += i == 0 ? k[i] : 2 * k[i];
    }
    std::vector<float> out(k.size());
    for (std::size_t i = 0; i < k.size(); ++i)
        out[i] = float(k[i] / sum);
    return out;
}

GaussianLine::GaussianLine(double sigma)
{
    // The negated comparison also turns a NaN sigma into the identity.
    if (!(sigma > 0.05)) // a narrower kernel is the identity in 8 bits
        m_identity = true;
    else if (sigma < kRecursiveFrom)
        m_kernel = sampledKernel(sigma, int(std::ceil(4 * sigma)));
    else {
        m_recursive = true;
        m_deriche = dericheCoefficients(sigma);
    }
}

void GaussianLine::operator()(float *x, int n) const
{
    if (m_identity)
        return;
    if (m_recursive)
        dericheLine(x, n, m_deriche);
    else
        convolveLine(x, n, m_kernel.data(), int(m_kernel.size()) - 1);
}

void gaussianBlur(const TFImage &in, TFImage &out, double sigma)
{
    const GaussianLine gaussian(sigma);
    auto line = [&](float *x, int n, int) { gaussian(x, n); };
    // The row pass fills work completely before the column pass writes out, which is what lets in
    // and out be the same record.
    FloatImage work(in.width, in.height);
    filterSeparably(in, out, work, line, line);
}

void gaussianBlurPlane(const float *in, float *out, int width, int height, double sigma)
{
    const GaussianLine gaussian(sigma);
    filterPlaneSeparably(in, out, width, height, gaussian, gaussian);
}

} // namespace kestrov
