// The face index table: six vertex numbers per grid cell in cell order, the
// first triangle's three then the second's. Only the grid size is stored;
// entries are derived when asked, and walk() yields them in table order.
#pragma once

#include "output/gridWalk.h"

#include <cstddef>
#include <cstdint>
#include <string>

class FaceIndexTable {
public:
    void clear() { m_width = m_height = 0; }
    void fill(int width, int height) { m_width = width, m_height = height; }

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    std::size_t triangleCount() const { return size() / 3; }
    // The vertex number held by entry index.
    std::int64_t entry(std::size_t index) const;
    // The same as decimal text, as the table holds it.
    std::string text(std::size_t index) const { return std::to_string(entry(index)); }

    int width() const { return m_width; }
    int height() const { return m_height; }

    // Calls rowStart(r) before each cell row, then triangle(a, b, c) for
    // each consecutive triple of entries, in table order.
    template <class RowStart, class Triangle>
    void walk(RowStart &&rowStart, Triangle &&triangle) const
    {
        faceWalk(m_width, m_height, rowStart, [&](int, int, const CornerCounters &k) {
            triangle(k.topLeft, k.topRight, k.bottomLeft);
            triangle(k.topRight, k.bottomLeft + 1, k.bottomLeft);
        });
    }

private:
    int m_width = 0;
    int m_height = 0;
};
