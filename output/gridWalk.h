// The two walks every writer shares: vertices in row-major order, and the
// grid cells in row-major order with their corner counters.
#pragma once

#include "heightfield/heightField.h"

#include <cstdint>

// Vertex numbers of the cell being visited: its top-left, top-right and
// bottom-left corners. The cell's triangles are (topLeft, topRight,
// bottomLeft) and (topRight, bottomLeft + 1, bottomLeft).
struct CornerCounters {
    std::int64_t topLeft;
    std::int64_t topRight;
    std::int64_t bottomLeft;
};

// Calls vertex(column, row, height) for every pixel in vertex order.
template <class Vertex>
void vertexWalk(const HeightField &map, Vertex &&vertex)
{
    for (int r = 0; r < map.height; ++r) {
        const std::uint8_t *heights = map.row(r);
        for (int c = 0; c < map.width; ++c)
            vertex(c, r, heights[c]);
    }
}

// Calls rowStart(r) before the cells of each cell row r, then
// cell(column, row, counters) for each cell in cell order.
template <class RowStart, class Cell>
void faceWalk(int width, int height, RowStart &&rowStart, Cell &&cell)
{
    CornerCounters k{1, 2, std::int64_t(width) + 1};
    for (int r = 0; r + 1 < height; ++r) {
        rowStart(r);
        for (int c = 0; c + 1 < width; ++c) {
            cell(c, r, k);
            ++k.topLeft, ++k.topRight, ++k.bottomLeft;
        }
        // The last column of a row starts no cell.
        ++k.topLeft, ++k.topRight, ++k.bottomLeft;
    }
}

// Calls triangle(a, b, c) with the vertex numbers of each triangle in order.
template <class Triangle>
void forEachTriangle(int width, int height, Triangle &&triangle)
{
    faceWalk(
        width, height, [](int) {},
        [&](int, int, const CornerCounters &k) {
            triangle(k.topLeft, k.topRight, k.bottomLeft);
            triangle(k.topRight, k.bottomLeft + 1, k.bottomLeft);
        });
}
