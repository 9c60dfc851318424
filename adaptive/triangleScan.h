// The scan kernel: the worst sample of a triangle against its plane, in
// exact integers. Most of the mesher's time is spent here.
#pragma once

#include "adaptive/sampleGrid.h"

#include <cstdint>

namespace adaptive {

// Samples a scan may look at, inclusive: a tile's inside, without its sides.
struct ScanBox {
    int x0, y0, x1, y1;
};

struct ScanVertex {
    int x, y;
    std::int64_t z;
};

struct ScanResult {
    std::int64_t deviation = -1; // max |A * plane - A * h| over the samples, -1 if none
    std::int64_t area = 0;       // A, twice the triangle's area
    int x = 0, y = 0;            // the first sample, in row order, reaching it
};

// (a, b, c) counter-clockwise; every sample of the closed triangle inside
// the box is looked at.
ScanResult scanTriangle(const SampleGrid &grid, const ScanVertex &a, const ScanVertex &b,
                        const ScanVertex &c, const ScanBox &box);

} // namespace adaptive
