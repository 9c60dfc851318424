// Vertex normals of the full grid, one pixel row at a time: each the unit
// sum of the cross products of the triangles around the vertex (the facet
// normals weighted by area), in (column, row, height) axes.
#pragma once

#include "heightField.h"

#include <vector>

struct UnitNormal {
    float x, y, z;
};

class GridNormalRows {
public:
    explicit GridNormalRows(const HeightField &field);
    // The normals of pixel row r into out[0 .. width); rows in order from 0.
    // A vertex in no triangle (a map one pixel wide or high) gets +z.
    void row(int r, UnitNormal *out);

private:
    // The cross products of the two triangles of each cell of a cell row:
    // (x, y) of each, z being 1 for every one of them.
    struct CellCross {
        double x1, y1, x2, y2;
    };
    void fillCells(int cellRow, std::vector<CellCross> &cells);

    const HeightField &m_field;
    std::vector<float> m_top, m_bottom; // heights of the cell row's two pixel rows
    std::vector<CellCross> m_above, m_below;
    int m_belowRow = -1; // the cell row m_below holds
};
