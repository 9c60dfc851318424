// The facet walk both STL writers share: the two pixel rows of each cell
// row prepared once (fill(row, slots), see RowPairCache), progress after
// each cell row and at the end, and each facet handed on with its three
// corners' slots and the key of its normal (normalTables.h).
#pragma once

#include "faceIndexTable.h"
#include "normalTables.h"
#include "rowPairCache.h"

#include <cstdint>
#include <functional>

template <class Slot, class Fill, class Facet>
void walkFacets(const FaceIndexTable &faces, Fill &&fill,
                const std::function<void(double)> &progress, Facet &&facet)
{
    RowPairCache<Slot> rows(faces.width());
    const int cellRows = faces.height() - 1;
    bool first = true;
    faces.walk(
        [&](int r) {
            if (progress && r > 0)
                progress(double(r) / cellRows);
            rows.moveTo(r, fill);
        },
        [&](std::int64_t a, std::int64_t b, std::int64_t c) {
            const Slot &p1 = rows[a], &p2 = rows[b], &p3 = rows[c];
            // The face walk alternates first and second triangles of a cell.
            const int key = first ? firstTriangleKey(p1.height, p2.height, p3.height)
                                  : secondTriangleKey(p1.height, p2.height, p3.height);
            first = !first;
            facet(p1, p2, p3, key);
        });
    if (progress && cellRows > 0)
        progress(1.0);
}
