// What the main window keeps for its exporters: the grid tables of the last
// STL export.
#pragma once

#include "stl/gridTables.h"

struct ExportPart {
    GridTables tables;

    // The mesh conversion empties the vertex text table when it starts.
    void clearVertexTexts() { tables.vertices.clear(); }
    void clear() { tables.clear(); }
};
