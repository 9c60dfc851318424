// Per-vertex pieces of the two pixel rows a cell row touches, prepared once
// per row and looked up by vertex number, so a writer formats each pixel
// once instead of once per triangle that uses it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

template <class Slot>
class RowPairCache {
public:
    explicit RowPairCache(int width)
        : m_width(width), m_top(std::size_t(width)), m_bottom(std::size_t(width))
    {}

    // Makes rows r and r + 1 current; fill(row, slots) prepares one row.
    // Moving down by one row reuses the old bottom row as the new top.
    template <class Fill>
    void moveTo(int r, Fill &&fill)
    {
        if (r == m_row + 1 && m_row >= 0) {
            std::swap(m_top, m_bottom);
        } else {
            fill(r, m_top.data());
        }
        fill(r + 1, m_bottom.data());
        m_row = r;
        m_base = std::int64_t(r) * m_width + 1;
    }

    // The slot of a vertex of the current rows, by its vertex number.
    const Slot &operator[](std::int64_t vertex) const
    {
        const std::int64_t i = vertex - m_base;
        return i < m_width ? m_top[std::size_t(i)] : m_bottom[std::size_t(i - m_width)];
    }

private:
    std::int64_t m_width;
    std::vector<Slot> m_top, m_bottom;
    int m_row = -1;
    std::int64_t m_base = 1;
};
