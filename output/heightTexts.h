// Height texts of 16-bit and float maps for the text writers: the shortest
// decimal that reads back as the 32-bit float height (formatFloat), so whole
// heights read as the 8-bit writers write them. A 16-bit map has only
// 65,536 heights: their texts are made once and copied as blocks.
#pragma once

#include "heightfield/heightField.h"
#include "output/facetNormal.h"
#include "output/textPiece.h"

#include <cstddef>
#include <vector>

class HeightTexts {
public:
    // The longest text write() gives.
    static constexpr std::size_t kMaxText = kMaxFloatText;
    // Room write() needs behind out: the block copies of the 16-bit table
    // may write past the text's end.
    static constexpr std::size_t kRoom = kMaxText;

    explicit HeightTexts(const HeightField &map) : m_map(map)
    {
        if (map.depth != SampleDepth::U16)
            return;
        m_table.resize(65536);
        char text[kMaxFloatText];
        for (std::size_t s = 0; s < m_table.size(); ++s)
            m_table[s].assign(text, formatFloat(text, float(double(s) / 257.0)));
    }

    // Writes the height of sample index (row-major) and returns the end.
    char *write(char *out, std::size_t index) const
    {
        if (m_map.depth == SampleDepth::U16)
            return m_table[m_map.wide[index]].copyTo(out);
        return formatFloat(out, m_map.real[index]);
    }
    // The height the text stands for.
    float height(std::size_t index) const
    {
        return m_map.depth == SampleDepth::U16 ? float(m_map.wide[index] / 257.0)
                                               : m_map.real[index];
    }

private:
    const HeightField &m_map;
    // Texts of 16-bit heights are at most 12 characters (0.0038910506).
    std::vector<TextPiece<24>> m_table;
};
