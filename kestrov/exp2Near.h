// A vector 2^x for the weights of the bilateral sums, written with GCC's
// vector extensions so that each target clone compiles it to its own
// instructions.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace kestrov {

// Eight floats, computed as one vector on every target.
typedef float Floats8 __attribute__((vector_size(32)));
typedef std::int32_t Ints8 __attribute__((vector_size(32)));

// 2^x within 8e-5 of itself, which moves a weighted mean of levels by a
// twentieth of a level at most: a cubic on the fraction and the exponent
// set in the bits. Held at 2^-100 below, clear of denormals. In place, as
// vectors passed by value would depend on the target's ABI.
inline __attribute__((always_inline)) void exp2Near(Floats8 &x)
{
    const Floats8 floor = Floats8{} - 100.0f;
    const Floats8 clamped = x > floor ? x : floor;
    // Adding 1.5 * 2^23 rounds to a whole number, which then stands in the
    // low bits of the sum.
    constexpr float kRound = 12582912.0f;
    const Floats8 rounded = clamped + kRound;
    const Floats8 f = clamped - (rounded - kRound);
    const Ints8 whole = __builtin_bit_cast(Ints8, rounded) - std::bit_cast<std::int32_t>(kRound);
    const Floats8 p = 0.99992892f + f * (0.69327626f + f * (0.24260435f + f * 0.05508873f));
    x = p * __builtin_bit_cast(Floats8, (whole + 127) << 23);
}

inline __attribute__((always_inline)) void load8(const float *p, Floats8 &v)
{
    std::memcpy(&v, p, sizeof v);
}

inline __attribute__((always_inline)) void store8(const Floats8 &v, float *p)
{
    std::memcpy(p, &v, sizeof v);
}

} // namespace kestrov
