// The two tables the STL writers go through, kept by the main window
// between exports.
#pragma once

#include "heightfield/heightField.h"
#include "stl/faceIndexTable.h"
#include "stl/vertexTextTable.h"

struct GridTables {
    VertexTextTable vertices;
    FaceIndexTable faces;

    void clear()
    {
        vertices.clear();
        faces.clear();
    }
};

// Empties both tables, then fills them for the map, which they keep.
void FillGridTables(GridTables &tables, HeightField map);
