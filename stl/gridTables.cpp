/*
 * Refills both tables from one map.
 */
#include "stl/gridTables.h"

void FillGridTables(GridTables &tables, HeightField map)
{
    tables.clear();
    // Read before map is moved from.
    const int width = map.width;
    const int height = map.height;
    tables.vertices.fill(std::move(map));
    tables.faces.fill(width, height);
}
