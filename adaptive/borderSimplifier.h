// A tile side in one dimension: the samples of a row or column segment that
// its chord must keep as vertices so every sample on it stays within the
// bound. The answer depends only on the segment and its samples, so the two
// tiles that share a side agree on it without talking: no cracks.
#pragma once

#include "adaptive/exactPredicate.h"
#include "adaptive/sampleGrid.h"

#include <vector>

namespace adaptive {

// The kept samples strictly between (x0, y0) and (x1, y1), an axis-aligned
// segment, in order from the first end to the second, appended to `kept` as
// (column, row) pairs. `work` is scratch space reused between calls.
struct BorderPoint {
    int x, y;
};
void simplifyBorder(const SampleGrid &grid, const ErrorBound &bound, BorderPoint from,
                    BorderPoint to, std::vector<BorderPoint> &kept,
                    std::vector<std::pair<int, int>> &work);

} // namespace adaptive
