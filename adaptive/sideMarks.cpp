/*
 * Builds the vertex lists of a rectangle's four sides, cutting each side at the marks found
 * strictly inside it. All sides are walked left to right or top to bottom, and two lists are then
 * reversed, so that together they run clockwise with y pointing down.
 */
#include "adaptive/sideMarks.h"

#include <algorithm>

namespace adaptive {

namespace {

void markedSide(const SampleGrid &samples, const ErrorBound &bound, const SideMarks &marks,
                BorderPoint from, BorderPoint to, std::vector<BorderPoint> &out,
                std::vector<std::pair<int, int>> &work)
{
    // Cleared once for the whole side, as the pieces gather in it: marks at 10 and 20 on a side
    // from 0 to 64 give the pieces 0-10, 10-20 and 20-64. The loop pushes the marks, but neither
    // end of the side.
    out.clear();
    const bool horizontal = from.y == to.y;
    BorderPoint start = from;
    const int first = horizontal ? from.x : from.y, last = horizontal ? to.x : to.y;
    for (int at = first + 1; at < last; ++at) {
        const BorderPoint point = horizontal ? BorderPoint{at, from.y} : BorderPoint{from.x, at};
        if (!marks.at(point.x, point.y))
            continue;
        simplifyBorder(samples, bound, start, point, out, work);
        out.push_back(point);
        start = point;
    }
    simplifyBorder(samples, bound, start, to, out, work);
}

} // namespace

void markedSides(const SampleGrid &samples, const ErrorBound &bound, const SideMarks &marks,
                 const TileRect &r, TileSides &sides, std::vector<std::pair<int, int>> &work)
{
    markedSide(samples, bound, marks, {r.x0, r.y0}, {r.x1, r.y0}, sides.top, work);
    markedSide(samples, bound, marks, {r.x1, r.y0}, {r.x1, r.y1}, sides.right, work);
    markedSide(samples, bound, marks, {r.x0, r.y1}, {r.x1, r.y1}, sides.bottom, work);
    markedSide(samples, bound, marks, {r.x0, r.y0}, {r.x0, r.y1}, sides.left, work);
    std::reverse(sides.bottom.begin(), sides.bottom.end());
    std::reverse(sides.left.begin(), sides.left.end());
}

} // namespace adaptive
