// The vertex text table: entry k - 1 is the text of vertex k, "column row
// height". Only the depth map is stored; each entry is derived when asked,
// so the table costs one sample per pixel instead of a string. Heights of
// 16-bit and float maps are written as formatFloat writes them.
#pragma once

#include "heightfield/heightField.h"
#include "output/decimal.h"
#include "output/facetNormal.h"

#include <cstddef>
#include <string>

// Writes "column row height" at out and returns the end.
inline char *writeVertexText(char *out, int column, int row, int height)
{
    out = writeDecimal(out, std::uint64_t(column));
    *out++ = ' ';
    out = writeDecimal(out, std::uint64_t(row));
    *out++ = ' ';
    return writeDecimal(out, std::uint64_t(height));
}

class VertexTextTable {
public:
    // Room format() needs: entries are at most 25 characters for 8-bit maps
    // (two 10-digit numbers, a 3-digit height, two spaces), each number is
    // written into a range of 20 characters, a float height into kMaxFloatText.
    static constexpr std::size_t kMaxText = 128;

    void clear() { m_map = HeightField{}; }
    void fill(HeightField map) { m_map = std::move(map); }

    std::size_t size() const { return m_map.sampleCount(); }
    bool empty() const { return size() == 0; }
    // Text of vertex index + 1.
    std::string entry(std::size_t index) const;
    // Writes the text of the vertex at (column, row) to out (kMaxText bytes
    // of room) and returns the end.
    char *format(int column, int row, char *out) const
    {
        if (m_map.isByte())
            return writeVertexText(out, column, row, m_map.at(column, row));
        out = writeDecimal(out, std::uint64_t(column));
        *out++ = ' ';
        out = writeDecimal(out, std::uint64_t(row));
        *out++ = ' ';
        return formatFloat(out, m_map.heightFloat(column, row));
    }

    const HeightField &map() const { return m_map; }

private:
    HeightField m_map;
};
