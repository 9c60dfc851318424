#include "gltf/glbGridNormals.h"

#include "heightfield/heightRows.h"

#include <cmath>
#include <utility>

namespace {

// A sum past float's range (heights near its limits, such as a no-data
// value of -3.4e38) has no direction here: up, as a mesh's normals take.
UnitNormal unit(float x, float y, float z)
{
    const float inverse = 1.0f / std::sqrt(x * x + y * y + z * z);
    const bool finite = inverse > 0 && inverse < INFINITY;
    return finite ? UnitNormal{x * inverse, y * inverse, z * inverse} : UnitNormal{0, 0, 1};
}

} // namespace

GridNormalRows::GridNormalRows(const HeightField &field)
    : m_field(field), m_top(std::size_t(field.width)), m_bottom(std::size_t(field.width))
{
    const std::size_t cells = std::size_t(field.width > 1 ? field.width - 1 : 0);
    m_above.resize(cells);
    m_below.resize(cells);
}

// Cell (c, j) has corners a = (c, j), b = (c + 1, j), d = (c, j + 1),
// e = (c + 1, j + 1) and triangles (a, b, d) and (b, e, d), whose cross
// products are (a - b, a - d, 1) and (d - e, b - e, 1).
void GridNormalRows::fillCells(int cellRow)
{
    if (cellRow == m_pairRow + 1 && m_pairRow >= 0)
        std::swap(m_top, m_bottom); // the old bottom pixel row is the new top
    else
        heightRowFloats(m_field, cellRow, m_top.data());
    heightRowFloats(m_field, cellRow + 1, m_bottom.data());
    m_pairRow = m_belowRow = cellRow;
    const float *top = m_top.data(), *bottom = m_bottom.data();
    CellCrosses &k = m_below;
    for (std::size_t c = 0; c < k.x1.size(); ++c) {
        k.x1[c] = top[c] - top[c + 1];
        k.y1[c] = top[c] - bottom[c];
        k.x2[c] = bottom[c] - bottom[c + 1];
        k.y2[c] = top[c + 1] - bottom[c + 1];
    }
}

// The vertex is corner a of the cell below right, b of the one below left
// (both its triangles), d of the one above right (both) and e of the one
// above left.
void GridNormalRows::edgeVertex(int c, bool hasAbove, bool hasBelow, UnitNormal &out) const
{
    const std::size_t right = std::size_t(c), left = right - 1;
    const bool hasRight = right<m_below.x1.size(), hasLeft = c> 0;
    float x = 0, y = 0, z = 0;
    if (hasBelow && hasRight)
        x += m_below.x1[right], y += m_below.y1[right], z += 1;
    if (hasBelow && hasLeft)
        x += m_below.x1[left] + m_below.x2[left], y += m_below.y1[left] + m_below.y2[left], z += 2;
    if (hasAbove && hasRight)
        x += m_above.x1[right] + m_above.x2[right], y += m_above.y1[right] + m_above.y2[right],
            z += 2;
    if (hasAbove && hasLeft)
        x += m_above.x2[left], y += m_above.y2[left], z += 1;
    out = z == 0 ? UnitNormal{0, 0, 1} : unit(x, y, z);
}

void GridNormalRows::row(int r, UnitNormal *out)
{
    const int width = m_field.width;
    const bool hasAbove = r > 0, hasBelow = r + 1 < m_field.height;
    if (hasAbove) {
        if (m_belowRow != r - 1)
            fillCells(r - 1);
        m_above.swap(m_below);
        m_belowRow = -1;
    }
    if (hasBelow)
        fillCells(r);
    if (!hasAbove || !hasBelow || width < 3) {
        for (int c = 0; c < width; ++c)
            edgeVertex(c, hasAbove, hasBelow, out[c]);
        return;
    }
    edgeVertex(0, true, true, out[0]);
    // Inside, all six triangles are there; a loop the compiler vectorises.
    const CellCrosses &a = m_above, &b = m_below;
    for (std::size_t c = 1; c + 1 < std::size_t(width); ++c) {
        const float x = b.x1[c] + b.x1[c - 1] + b.x2[c - 1] + a.x1[c] + a.x2[c] + a.x2[c - 1];
        const float y = b.y1[c] + b.y1[c - 1] + b.y2[c - 1] + a.y1[c] + a.y2[c] + a.y2[c - 1];
        out[c] = unit(x, y, 6);
    }
    edgeVertex(width - 1, true, true, out[width - 1]);
}
