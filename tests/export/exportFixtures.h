// Small depth maps and helpers shared by the export tests.
#pragma once

#include "heightfield/heightField.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

inline HeightField makeMap(int width, int height, std::vector<std::uint8_t> heights = {})
{
    if (heights.empty())
        heights.assign(std::size_t(width) * std::size_t(height), 0);
    return HeightField{width, height, std::move(heights)};
}

// The map of the documented examples: 10 20 over 30 40.
inline HeightField map2x2() { return makeMap(2, 2, {10, 20, 30, 40}); }

// A map with rough heights, so neighbouring facets get different normals.
inline HeightField roughMap(int width, int height, unsigned seed = 1)
{
    HeightField map = makeMap(width, height);
    std::uint32_t x = seed;
    for (auto &h : map.heights) {
        x = x * 1664525u + 1013904223u;
        h = std::uint8_t(x >> 24);
    }
    return map;
}

// Lines joined with CR LF after each one.
inline std::string crlfLines(std::initializer_list<const char *> lines)
{
    std::string text;
    for (const char *line : lines)
        text.append(line).append("\r\n");
    return text;
}
