// Vertex coordinates as text, the same as formatFloat writes them, with a
// fast path for the whole numbers that columns, rows and 8-bit heights are.
#pragma once

#include "output/decimal.h"
#include "output/facetNormal.h"

#include <cstdint>

// Below 2^24 every whole float is exact and its digits are its shortest
// decimal, so integer digits give formatFloat's text. Writes at most
// kMaxFloatText characters; returns the end.
inline char *formatCoordinate(char *out, float value)
{
    constexpr float kExactWhole = 16777216.0f;
    if (value > -kExactWhole && value < kExactWhole) {
        const auto whole = std::int32_t(value);
        if (float(whole) == value) {
            if (whole < 0)
                *out++ = '-';
            return writeDecimal(out, std::uint64_t(whole < 0 ? -std::int64_t(whole) : whole));
        }
    }
    return formatFloat(out, value);
}
