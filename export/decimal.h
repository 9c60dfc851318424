// Unsigned decimal digits written straight into a buffer, for the hot loops
// that build output text.
#pragma once

#include <charconv>
#include <cstdint>

// Writes the digits of value at out (room for 20 characters) and returns
// the end.
inline char *writeDecimal(char *out, std::uint64_t value)
{
    return std::to_chars(out, out + 20, value).ptr;
}
