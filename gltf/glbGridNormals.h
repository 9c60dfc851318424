// Vertex normals of the full grid, one pixel row at a time: each the unit
// sum of the cross products of the triangles around the vertex (the facet
// normals weighted by area), in (column, row, height) axes.
#pragma once

#include "heightfield/heightField.h"
#include "trimesh/vertexNormals.h"

#include <vector>

class GridNormalRows {
public:
    explicit GridNormalRows(const HeightField &field);
    // The normals of pixel row r into out[0 .. width). Rows asked in order
    // share their work; any row may come first. A vertex in no triangle (a
    // map one pixel wide or high) gets +z.
    void row(int r, UnitNormal *out);

private:
    // The x and y of the cross products of the two triangles of each cell
    // of a cell row; their z is 1 for every one of them.
    struct CellCrosses {
        std::vector<float> x1, y1, x2, y2;
        void resize(std::size_t n) { x1.resize(n), y1.resize(n), x2.resize(n), y2.resize(n); }
        void swap(CellCrosses &other)
        {
            x1.swap(other.x1), y1.swap(other.y1), x2.swap(other.x2), y2.swap(other.y2);
        }
    };
    void fillCells(int cellRow);
    void edgeVertex(int c, bool hasAbove, bool hasBelow, UnitNormal &out) const;

    const HeightField &m_field;
    std::vector<float> m_top, m_bottom; // heights of the two pixel rows of cell row m_pairRow
    int m_pairRow = -1;
    CellCrosses m_above, m_below; // the cell rows above and below the pixel row
    int m_belowRow = -1;          // the cell row m_below holds
};
