/*
 * Derives the vertex numbers of a grid's triangles from its width and height alone.
 */
#include "stl/faceIndexTable.h"

#include <stdexcept>

std::size_t FaceIndexTable::size() const
{
    if (m_width < 2 || m_height < 2)
        return 0;
    return 6 * std::size_t(m_width - 1) * std::size_t(m_height - 1);
}

std::int64_t FaceIndexTable::entry(std::size_t index) const
{
    if (index >= size())
        throw std::out_of_range("face index table: no entry " + std::to_string(index));
    const std::size_t cell = index / 6;
    const std::size_t cellsPerRow = std::size_t(m_width - 1);
    const std::int64_t w = m_width;
    // Numbers count from 1. At width 4, entry 20 is in cell 3, column 0 of row 1: n = 5, offset w,
    // result 9.
    const std::int64_t n =
        std::int64_t(cell / cellsPerRow) * w + std::int64_t(cell % cellsPerRow) + 1;
    const std::int64_t offsets[6] = {0, 1, w, 1, w + 1, w};
    return n + offsets[index % 6];
}
