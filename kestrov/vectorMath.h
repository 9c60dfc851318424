// 32-byte vectors, written with GCC's vector extensions so that each
// target clone compiles them to its own instructions, and the 2^x that the
// bilateral sums weigh with.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace kestrov {

// Eight floats, computed as one vector on every target.
typedef float Floats8 __attribute__((vector_size(32)));
typedef std::int32_t Ints8 __attribute__((vector_size(32)));
typedef std::uint8_t Bytes32 __attribute__((vector_size(32)));

// Any of these from or to memory of any alignment. By reference rather
// than by value: a 32-byte vector returned from code built without AVX
// would change the calling convention.
template <class V>
inline __attribute__((always_inline)) void loadVector(V &v, const void *p)
{
    std::memcpy(&v, p, sizeof v);
}

template <class V>
inline __attribute__((always_inline)) void storeVector(void *p, const V &v)
{
    std::memcpy(p, &v, sizeof v);
}

// 2^x within a relative 7.5e-5: a cubic on the fraction (minimax on
// [-1/2, 1/2]) with the whole part added to its exponent bits. Weights off
// by e move a mean of levels 255 apart by at most 2 e 255, under 0.04
// level. Exact for -100 <= x <= 0, which `Hold` ensures by taking weights
// below 2^-100 as 2^-100, clear of denormals. In place, as vectors passed
// by value would depend on the target's ABI.
template <bool Hold>
inline __attribute__((always_inline)) void exp2Cubic(Floats8 &x)
{
    if constexpr (Hold) {
        // x < 0: negative floats order as their bits do, reversed.
        const Ints8 bits = __builtin_bit_cast(Ints8, x);
        const Ints8 low = Ints8{} + std::bit_cast<std::int32_t>(-100.0f);
        x = __builtin_bit_cast(Floats8, bits < low ? bits : low);
    }
    // Adding 1.5 * 2^23 rounds to a whole number, which then stands in the
    // low bits of the sum.
    constexpr float kRound = 12582912.0f;
    const Floats8 rounded = x + kRound;
    const Floats8 f = x - (rounded - kRound);
    const Floats8 p = 0.999928074f + f * (0.693260985f + f * (0.242611122f + f * 0.0551716691f));
    x = __builtin_bit_cast(Floats8, __builtin_bit_cast(Ints8, p) +
                                        (__builtin_bit_cast(Ints8, rounded) << 23));
}

} // namespace kestrov
