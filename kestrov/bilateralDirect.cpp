#include "bilateralLevels.h"

#include "parallelFor.h"
#include "targetClones.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kestrov {

namespace {

// Eight floats, computed as one vector on every target.
typedef float Floats8 __attribute__((vector_size(32)));
typedef std::int32_t Ints8 __attribute__((vector_size(32)));

// 2^x within a few millionths: a polynomial on the fraction and the
// exponent set in the bits. Held at 2^-100 below, clear of denormals. In
// place, as vectors passed by value would depend on the target's ABI.
inline __attribute__((always_inline)) void exp2Near(Floats8 &x)
{
    // max(x, -100) as arithmetic: |x + 100| by clearing the sign bit.
    const Floats8 above = x + 100.0f;
    const Floats8 size = __builtin_bit_cast(Floats8, __builtin_bit_cast(Ints8, above) & 0x7FFFFFFF);
    const Floats8 clamped = 0.5f * (x - 100.0f + size);
    // Adding 1.5 * 2^23 rounds to a whole number, which then stands in the
    // low bits of the sum.
    constexpr float kRound = 12582912.0f;
    const Floats8 rounded = clamped + kRound;
    const Floats8 f = clamped - (rounded - kRound);
    const Ints8 whole = __builtin_bit_cast(Ints8, rounded) - std::bit_cast<std::int32_t>(kRound);
    const Floats8 p =
        1.0f + f * (0.6931472f +
                    f * (0.2402265f + f * (0.05550411f + f * (0.009618129f + f * 0.001333356f))));
    x = p * __builtin_bit_cast(Floats8, (whole + 127) << 23);
}

inline __attribute__((always_inline)) void load8(const float *p, Floats8 &v)
{
    std::memcpy(&v, p, sizeof v);
}

// A neighbour of the direct sum: its row at its offset, and log2 of its
// spatial weight.
struct Tap {
    const float *row = nullptr;
    float logSpatial = 0.0f;
};

// One row of the direct sum over the taps, each weight a single exp2,
// eight pixels at a time with their sums in registers.
KESTROV_CLONES void directRow(const float *centre, const Tap *taps, int count, int width,
                              float rate, float *target)
{
    for (int x = 0; x < width; x += 8) {
        Floats8 num{}, den{}, c;
        load8(centre + x, c);
        for (int k = 0; k < count; ++k) {
            Floats8 v;
            load8(taps[k].row + x, v);
            const Floats8 d = v - c;
            Floats8 w = rate * d * d + taps[k].logSpatial;
            exp2Near(w);
            num += w * v;
            den += w;
        }
        // The centre's own weight is 1: den >= 1.
        const Floats8 mean = num / den;
        float values[8];
        std::memcpy(values, &mean, sizeof values);
        std::copy_n(values, std::min(8, width - x), target + x);
    }
}

} // namespace

// For small domain sigmas the sum itself, over the neighbours within 4
// sigma (the weight beyond is below 2^-11 of the whole, a tenth of a level
// at most), on a float copy of the levels with the border replicated.
std::vector<float> smoothLevelsDirect(const Levels &levels, int width, int height, double sigmaS,
                                      double sigmaR)
{
    const int reach = int(std::ceil(4.0 * sigmaS));
    const int paddedWidth = width + 2 * reach;
    // The last block of a row reads up to 7 floats past it: one block more.
    std::vector<float> padded(std::size_t(paddedWidth) * std::size_t(height + 2 * reach) + 8);
    parallelFor(std::size_t(height) + 2 * std::size_t(reach),
                [&](std::size_t begin, std::size_t end) {
                    for (std::size_t r = begin; r < end; ++r) {
                        const std::uint8_t *row =
                            levels.data() + std::size_t(std::clamp(int(r) - reach, 0, height - 1)) *
                                                std::size_t(width);
                        float *target = padded.data() + r * std::size_t(paddedWidth);
                        for (int c = 0; c < paddedWidth; ++c)
                            target[c] = float(row[std::clamp(c - reach, 0, width - 1)]);
                    }
                });
    const double log2e = 1.0 / std::log(2.0);
    const auto rate = float(-0.5 / (sigmaR * sigmaR) * log2e);
    std::vector<float> result(levels.size());
    parallelFor(std::size_t(height), [&](std::size_t begin, std::size_t end) {
        std::vector<Tap> taps;
        for (std::size_t y = begin; y < end; ++y) {
            const float *centre = padded.data() +
                                  (y + std::size_t(reach)) * std::size_t(paddedWidth) +
                                  std::size_t(reach);
            taps.clear();
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const double squared = double(dx * dx + dy * dy);
                    if (squared > 16.0 * sigmaS * sigmaS)
                        continue;
                    taps.push_back({centre + std::ptrdiff_t(dy) * paddedWidth + dx,
                                    float(-0.5 * squared / (sigmaS * sigmaS) * log2e)});
                }
            directRow(centre, taps.data(), int(taps.size()), width, rate,
                      result.data() + y * std::size_t(width));
        }
    });
    return result;
}

} // namespace kestrov
