// A short text in a fixed-size block. Hot loops copy the whole block and
// advance by the text's length: one or two vector moves instead of a
// length-dependent copy. The output buffer's slack absorbs the excess.
#pragma once

#include <cstdint>
#include <cstring>

template <std::size_t Size>
struct TextPiece {
    char text[Size - 1];
    std::uint8_t length = 0;

    // Copies [begin, end), at most Size - 1 characters.
    void assign(const char *begin, const char *end)
    {
        length = std::uint8_t(end - begin);
        std::memcpy(text, begin, length);
    }
    char *copyTo(char *out) const
    {
        std::memcpy(out, text, sizeof text);
        return out + length;
    }
};
