#include "stl/normalTables.h"

#include <cstring>
#include <stdexcept>

namespace {

Normal normalOfKey(int key)
{
    // The key packs the two height differences, each offset by 255.
    const int dx = key / 511 - 255;
    const int dy = key % 511 - 255;
    return normalised(dx, dy, 1.0);
}

} // namespace

GridNormals::GridNormals() : m_normals(new Normal[kNormalKeys])
{
    for (int key = 0; key < kNormalKeys; ++key)
        m_normals[std::size_t(key)] = normalOfKey(key);
}

GridNormalLines::GridNormalLines() : m_lines(new Line[kNormalKeys]()) {}

void GridNormalLines::format(int key, Line &line)
{
    const Normal n = normalOfKey(key);
    // Grid normals have components 0 or at least 1/sqrt(2 * 255^2 + 1) in
    // size, so each takes at most 14 characters and the line fits.
    char text[16 + 3 * kMaxFloatText];
    char *p = text;
    std::memcpy(p, "facet normal ", 13);
    p = formatFloat(p + 13, n.x);
    *p++ = ' ';
    p = formatFloat(p, n.y);
    *p++ = ' ';
    p = formatFloat(p, n.z);
    *p++ = '\r';
    *p++ = '\n';
    const std::size_t length = std::size_t(p - text);
    if (length > sizeof line.text)
        throw std::logic_error("facet normal line too long");
    std::memcpy(line.text, text, length);
    line.length = std::uint8_t(length);
}
