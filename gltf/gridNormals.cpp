#include "gridNormals.h"

#include "heightRows.h"

#include <cmath>
#include <utility>

GridNormalRows::GridNormalRows(const HeightField &field)
    : m_field(field), m_top(std::size_t(field.width)), m_bottom(std::size_t(field.width)),
      m_above(std::size_t(field.width > 1 ? field.width - 1 : 0)), m_below(m_above.size())
{}

// Cell (c, j) has corners a = (c, j), b = (c + 1, j), d = (c, j + 1),
// e = (c + 1, j + 1) and triangles (a, b, d) and (b, e, d), whose cross
// products are (a - b, a - d, 1) and (d - e, b - e, 1).
void GridNormalRows::fillCells(int cellRow, std::vector<CellCross> &cells)
{
    if (cellRow == m_belowRow + 1 && m_belowRow >= 0)
        std::swap(m_top, m_bottom); // the old bottom pixel row is the new top
    else
        heightRowFloats(m_field, cellRow, m_top.data());
    heightRowFloats(m_field, cellRow + 1, m_bottom.data());
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const double a = m_top[c], b = m_top[c + 1], d = m_bottom[c], e = m_bottom[c + 1];
        cells[c] = {a - b, a - d, d - e, b - e};
    }
}

void GridNormalRows::row(int r, UnitNormal *out)
{
    const int width = m_field.width;
    const bool hasAbove = r > 0, hasBelow = r + 1 < m_field.height;
    std::swap(m_above, m_below);
    if (hasBelow) {
        fillCells(r, m_below);
        m_belowRow = r;
    }
    const std::size_t cells = m_below.size();
    for (int c = 0; c < width; ++c) {
        double x = 0, y = 0, z = 0;
        const std::size_t right = std::size_t(c), left = right - 1;
        const bool hasRight = right<cells, hasLeft = c> 0;
        // The vertex is corner a of the cell below right, b of the one below
        // left (both triangles), d of the one above right (both) and e of
        // the one above left.
        if (hasBelow && hasRight)
            x += m_below[right].x1, y += m_below[right].y1, z += 1;
        if (hasBelow && hasLeft) {
            const CellCross &k = m_below[left];
            x += k.x1 + k.x2, y += k.y1 + k.y2, z += 2;
        }
        if (hasAbove && hasRight) {
            const CellCross &k = m_above[right];
            x += k.x1 + k.x2, y += k.y1 + k.y2, z += 2;
        }
        if (hasAbove && hasLeft)
            x += m_above[left].x2, y += m_above[left].y2, z += 1;
        if (z == 0) {
            out[c] = {0, 0, 1};
            continue;
        }
        const double length = std::sqrt(x * x + y * y + z * z);
        out[c] = {float(x / length), float(y / length), float(z / length)};
    }
}
