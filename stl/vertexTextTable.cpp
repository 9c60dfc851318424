/*
 * Turns an entry's index back into a column and row and formats that one text on demand.
 */
#include "stl/vertexTextTable.h"

#include <stdexcept>

std::string VertexTextTable::entry(std::size_t index) const
{
    if (index >= size())
        throw std::out_of_range("vertex text table: no entry " + std::to_string(index));
    const std::size_t width = std::size_t(m_map.width);
    char text[kMaxText];
    // With a width of 640, index 1283 gives column 3, row 2.
    char *end = format(int(index % width), int(index / width), text);
    return std::string(text, end);
}
