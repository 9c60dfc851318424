// An independent check of a surface over a grid with holes: each triangle,
// in sample coordinates (x = column, y = row), must be half of one grid
// cell, counter-clockwise from +z with rows at y = r, at the map's own
// heights; the two halves of a cell must leave out opposite corners (so they
// tile it), covering every cell with four valid corners exactly once and no
// other cell.
#pragma once

#include "holeMaps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

using SamplePoint = std::array<double, 3>;
using SampleTriangle = std::array<SamplePoint, 3>;

// An empty string when the triangles pass; otherwise the first fault found.
inline std::string checkCellCoverage(const HeightField &map,
                                     const std::vector<SampleTriangle> &triangles)
{
    std::vector<int> halves(map.sampleCount(), 0), omitted(map.sampleCount(), 0);
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const SampleTriangle &t = triangles[i];
        const std::string which = "triangle " + std::to_string(i) + ": ";
        int low[2] = {1 << 30, 1 << 30}, high[2] = {-1, -1};
        for (const SamplePoint &p : t) {
            const int c = int(std::lround(p[0])), r = int(std::lround(p[1]));
            if (p[0] != c || p[1] != r || c < 0 || r < 0 || c >= map.width || r >= map.height)
                return which + "a corner is not a sample";
            if (!hasHeight(map, c, r))
                return which + "a corner is a sample without a height";
            if (float(p[2]) != map.heightFloat(c, r))
                return which + "a corner is not at its sample's height";
            low[0] = std::min(low[0], c), low[1] = std::min(low[1], r);
            high[0] = std::max(high[0], c), high[1] = std::max(high[1], r);
        }
        const double twiceArea =
            (t[1][0] - t[0][0]) * (t[2][1] - t[0][1]) - (t[1][1] - t[0][1]) * (t[2][0] - t[0][0]);
        if (twiceArea != 1)
            return which + "not half a cell facing up (twice its area " +
                   std::to_string(twiceArea) + ")";
        if (high[0] - low[0] != 1 || high[1] - low[1] != 1)
            return which + "spans more than one cell";
        // Corners 0 to 3: top left, top right, bottom left, bottom right;
        // opposite corners sum to 3.
        int used = 0;
        for (const SamplePoint &p : t)
            used += (int(p[0]) - low[0]) + 2 * (int(p[1]) - low[1]);
        ++halves[map.index(low[0], low[1])];
        omitted[map.index(low[0], low[1])] += 6 - used;
    }
    for (int r = 0; r + 1 < map.height; ++r)
        for (int c = 0; c + 1 < map.width; ++c) {
            const int expected = cellHasHeights(map, c, r) ? 2 : 0;
            if (halves[map.index(c, r)] != expected)
                return "cell (" + std::to_string(c) + ", " + std::to_string(r) + ") has " +
                       std::to_string(halves[map.index(c, r)]) + " halves, not " +
                       std::to_string(expected);
            if (expected && omitted[map.index(c, r)] != 3)
                return "cell (" + std::to_string(c) + ", " + std::to_string(r) +
                       ") has two halves that overlap";
        }
    return "";
}
