// The facet walk both STL writers share: the two pixel rows of each cell
// row prepared once (fill(row, slots), see RowPairCache), progress after
// each cell row and at the end, and each facet handed on with its three
// corners' slots.
#pragma once

#include "output/rowPairCache.h"
#include "stl/faceIndexTable.h"
#include "stl/normalTables.h"

#include <cstdint>
#include <functional>

// facet(p1, p2, p3, first): first tells the first triangle of a cell from
// the second, as the face walk alternates them.
template <class Slot, class Fill, class Facet>
void walkFacetCorners(const FaceIndexTable &faces, Fill &&fill,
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
            facet(rows[a], rows[b], rows[c], first);
            first = !first;
        });
    if (progress && cellRows > 0)
        progress(1.0);
}

// For 8-bit maps: each facet comes with the key of its normal (normalTables.h)
// from the slots' integer heights.
template <class Slot, class Fill, class Facet>
void walkFacets(const FaceIndexTable &faces, Fill &&fill,
                const std::function<void(double)> &progress, Facet &&facet)
{
    walkFacetCorners<Slot>(
        faces, fill, progress, [&](const Slot &p1, const Slot &p2, const Slot &p3, bool first) {
            const int key = first ? firstTriangleKey(p1.height, p2.height, p3.height)
                                  : secondTriangleKey(p1.height, p2.height, p3.height);
            facet(p1, p2, p3, key);
        });
}

// The unit normal of a grid facet from its corners' float heights, as
// facetNormal gives it for the corners (column, row, height): the first
// triangle of a cell (top-left, top-right, bottom-left) has the direction
// (h1 - h2, h1 - h3, 1), the second (top-right, bottom-right, bottom-left)
// (h3 - h2, h1 - h2, 1). For whole heights it equals the 8-bit tables' normal.
inline Normal gridFacetNormal(float h1, float h2, float h3, bool first)
{
    return first ? normalised(double(h1) - double(h2), double(h1) - double(h3), 1.0)
                 : normalised(double(h3) - double(h2), double(h1) - double(h2), 1.0);
}
