// Heights from the red, green and blue bytes of an encoded elevation tile.
#pragma once

#include <cstdint>

inline double terrainRgbHeight(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return -10000.0 + (r * 65536.0 + g * 256.0 + b) * 0.1;
}

inline double terrariumHeight(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return r * 256.0 + g + b / 256.0 - 32768.0;
}
