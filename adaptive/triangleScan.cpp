#include "triangleScan.h"

#include "exactPredicate.h"

#include <algorithm>

namespace adaptive {

namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Narrows [lo, hi] to the columns of row y on the inner side of edge p -> q.
void clipToEdge(ScanVertex p, ScanVertex q, std::int64_t y, std::int64_t &lo, std::int64_t &hi)
{
    const std::int64_t dx = q.x - p.x, dy = q.y - p.y;
    const std::int64_t c = dx * (y - p.y) + dy * p.x; // inside: c - dy * x >= 0
    if (dy == 0) {
        if (c < 0)
            hi = lo - 1;
    } else if (dy > 0) {
        hi = std::min(hi, floorDiv(c, dy));
    } else {
        lo = std::max(lo, -floorDiv(-c, dy));
    }
}

template <typename Sample>
ScanResult scan(const Sample *samples, std::int64_t stride, ScanVertex a, ScanVertex b,
                ScanVertex c, ScanBox box)
{
    const Plane plane = planeOf(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z);
    ScanResult result;
    result.area = plane.area;
    const std::int64_t top = std::max<std::int64_t>(box.y0, std::min({a.y, b.y, c.y}));
    const std::int64_t bottom = std::min<std::int64_t>(box.y1, std::max({a.y, b.y, c.y}));
    const std::int64_t left = std::max<std::int64_t>(box.x0, std::min({a.x, b.x, c.x}));
    const std::int64_t right = std::min<std::int64_t>(box.x1, std::max({a.x, b.x, c.x}));
    for (std::int64_t y = top; y <= bottom; ++y) {
        std::int64_t lo = left, hi = right;
        clipToEdge(a, b, y, lo, hi);
        clipToEdge(b, c, y, lo, hi);
        clipToEdge(c, a, y, lo, hi);
        if (lo > hi)
            continue;
        const Sample *row = samples + y * stride;
        const std::int64_t rowBase =
            plane.base + plane.slopeY * (y - plane.y0) + plane.slopeX * (lo - plane.x0);
        std::int64_t worst = result.deviation;
        std::int64_t worstX = -1;
        std::int64_t value = rowBase;
        for (std::int64_t x = lo; x <= hi; ++x, value += plane.slopeX) {
            const std::int64_t dev = value - plane.area * std::int64_t(row[x]);
            const std::int64_t magnitude = dev < 0 ? -dev : dev;
            if (magnitude > worst) {
                worst = magnitude;
                worstX = x;
            }
        }
        if (worstX >= 0) {
            result.deviation = worst;
            result.x = int(worstX);
            result.y = int(y);
        }
    }
    return result;
}

} // namespace

ScanResult scanTriangle(const SampleGrid &grid, ScanVertex a, ScanVertex b, ScanVertex c,
                        ScanBox box)
{
    const std::int64_t stride = grid.width();
    switch (grid.depth()) {
    case SampleDepth::U8: return scan(grid.bytes(), stride, a, b, c, box);
    case SampleDepth::U16: return scan(grid.words(), stride, a, b, c, box);
    case SampleDepth::F32: return scan(grid.steps(), stride, a, b, c, box);
    }
    return {};
}

} // namespace adaptive
