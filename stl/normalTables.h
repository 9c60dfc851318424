// Normals of grid facets. Both triangles of a cell have the normal
// (dx, dy, 1) normalised, where dx and dy are differences of two corner
// heights, so there are only 511 x 511 of them: the writers look them up
// instead of computing a square root per facet.
#pragma once

#include "output/facetNormal.h"

#include <cstdint>
#include <memory>

// Key of the first triangle (top-left, top-right, bottom-left corners).
inline constexpr int firstTriangleKey(int topLeft, int topRight, int bottomLeft)
{
    return (topLeft - topRight + 255) * 511 + (topLeft - bottomLeft + 255);
}
// Key of the second triangle (top-right, bottom-right, bottom-left corners).
inline constexpr int secondTriangleKey(int topRight, int bottomRight, int bottomLeft)
{
    return (bottomLeft - bottomRight + 255) * 511 + (topRight - bottomRight + 255);
}
inline constexpr int kNormalKeys = 511 * 511;

// The normals as floats, all computed up front (a few milliseconds).
class GridNormals {
public:
    GridNormals();
    const Normal &operator[](int key) const { return m_normals[std::size_t(key)]; }

private:
    std::unique_ptr<Normal[]> m_normals;
};

// The line "facet normal x y z" with CR LF of each normal, formatted the
// first time it is asked for, so a small export formats only what it uses.
class GridNormalLines {
public:
    struct Line {
        char text[63];
        std::uint8_t length; // 0 until formatted
    };
    GridNormalLines();
    const Line &operator[](int key)
    {
        Line &line = m_lines[std::size_t(key)];
        if (line.length == 0)
            format(key, line);
        return line;
    }

private:
    static void format(int key, Line &line);
    std::unique_ptr<Line[]> m_lines;
};
