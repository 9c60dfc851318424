#include "gaussian.h"

#include "linePasses.h"

#include <cmath>
#include <complex>
#include <vector>

namespace kestrov {

namespace {

// Below this sigma the recursive approximation loses accuracy and the
// direct kernel is short anyway.
constexpr double kRecursiveFrom = 3.0;

std::vector<float> sampledKernel(double sigma, int reach)
{
    std::vector<double> k(std::size_t(reach) + 1);
    double sum = 0;
    for (int i = 0; i <= reach; ++i) {
        k[i] = std::exp(-0.5 * i * i / (sigma * sigma));
        sum += i == 0 ? k[i] : 2 * k[i];
    }
    std::vector<float> out(k.size());
    for (std::size_t i = 0; i < k.size(); ++i)
        out[i] = float(k[i] / sum);
    return out;
}

void convolve(FloatImage &image, const std::vector<float> &k)
{
    const int reach = int(k.size()) - 1;
    auto line = [&]<int L>(float *x, int n, int) {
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
    };
    forEachRow(image, line);
    forEachColumnStrip(image, line);
}

// Deriche's Gaussian as two damped complex exponentials:
// h(n) = Re(alpha1 z1^n + alpha2 z2^n) for n >= 0, mirrored for n < 0.
struct Deriche {
    float z1r, z1i, z2r, z2i; // poles
    float a1r, a1i, a2r, a2i; // weights, normalised to unit sum
    float s1r, s1i, s2r, s2i; // 1 / (1 - z): state of a constant line
};

Deriche derichCoefficients(double sigma)
{
    using C = std::complex<double>;
    const C z1 = std::exp(C(-1.783, 0.6318) / sigma);
    const C z2 = std::exp(C(-1.723, 1.997) / sigma);
    C a1(1.680, -3.735), a2(-0.6803, 0.2598);
    const double total = 2.0 * (a1 / (1.0 - z1) + a2 / (1.0 - z2)).real() - (a1 + a2).real();
    a1 /= total;
    a2 /= total;
    const C s1 = 1.0 / (1.0 - z1), s2 = 1.0 / (1.0 - z2);
    return {float(z1.real()), float(z1.imag()), float(z2.real()), float(z2.imag()),
            float(a1.real()), float(a1.imag()), float(a2.real()), float(a2.imag()),
            float(s1.real()), float(s1.imag()), float(s2.real()), float(s2.imag())};
}

void recursive(FloatImage &image, double sigma)
{
    const Deriche d = derichCoefficients(sigma);
    auto line = [&]<int L>(float *x, int n, int) {
        float *in = scratch(std::size_t(n) * L);
        std::memcpy(in, x, std::size_t(n) * L * sizeof(float));
        float p1r[L], p1i[L], p2r[L], p2i[L];
        // Causal part, n >= 0 of the kernel; the state before the line is
        // that of an endless run of the first value.
        for (int l = 0; l < L; ++l) {
            const float v = in[l];
            p1r[l] = v * d.s1r, p1i[l] = v * d.s1i, p2r[l] = v * d.s2r, p2i[l] = v * d.s2i;
        }
        for (int i = 0; i < n; ++i) {
            const float *v = in + std::size_t(i) * L;
            float *y = x + std::size_t(i) * L;
            for (int l = 0; l < L; ++l) {
                const float r1 = v[l] + d.z1r * p1r[l] - d.z1i * p1i[l];
                const float i1 = d.z1r * p1i[l] + d.z1i * p1r[l];
                const float r2 = v[l] + d.z2r * p2r[l] - d.z2i * p2i[l];
                const float i2 = d.z2r * p2i[l] + d.z2i * p2r[l];
                p1r[l] = r1, p1i[l] = i1, p2r[l] = r2, p2i[l] = i2;
                y[l] = d.a1r * r1 - d.a1i * i1 + d.a2r * r2 - d.a2i * i2;
            }
        }
        // Anticausal part, n >= 1: u(i) = z (x(i+1) + u(i+1)), with the
        // state after the line that of an endless run of the last value.
        for (int l = 0; l < L; ++l) {
            const float v = in[std::size_t(n - 1) * L + l];
            // z / (1 - z) = 1 / (1 - z) - 1
            p1r[l] = v * (d.s1r - 1), p1i[l] = v * d.s1i, p2r[l] = v * (d.s2r - 1), p2i[l] = v * d.s2i;
        }
        auto emit = [&](int i) {
            float *y = x + std::size_t(i) * L;
            for (int l = 0; l < L; ++l)
                y[l] += d.a1r * p1r[l] - d.a1i * p1i[l] + d.a2r * p2r[l] - d.a2i * p2i[l];
        };
        emit(n - 1);
        for (int i = n - 2; i >= 0; --i) {
            const float *v = in + std::size_t(i + 1) * L;
            for (int l = 0; l < L; ++l) {
                const float q1r = v[l] + p1r[l], q1i = p1i[l];
                const float q2r = v[l] + p2r[l], q2i = p2i[l];
                p1r[l] = d.z1r * q1r - d.z1i * q1i;
                p1i[l] = d.z1r * q1i + d.z1i * q1r;
                p2r[l] = d.z2r * q2r - d.z2i * q2i;
                p2i[l] = d.z2r * q2i + d.z2i * q2r;
            }
            emit(i);
        }
    };
    forEachRow(image, line);
    forEachColumnStrip(image, line);
}

} // namespace

void gaussianBlur(FloatImage &image, double sigma)
{
    if (!(sigma > 0.05)) // a narrower kernel is the identity in 8 bits
        return;
    if (sigma < kRecursiveFrom)
        convolve(image, sampledKernel(sigma, int(std::ceil(4 * sigma))));
    else
        recursive(image, sigma);
}

} // namespace kestrov
