#include "adaptive/borderSimplifier.h"

#include <algorithm>
#include <cstdlib>

namespace adaptive {

void simplifyBorder(const SampleGrid &grid, const ErrorBound &bound, BorderPoint from,
                    BorderPoint to, std::vector<BorderPoint> &kept,
                    std::vector<std::pair<int, int>> &work)
{
    const int length = std::abs(to.x - from.x) + std::abs(to.y - from.y);
    if (length < 2)
        return;
    const int stepX = to.x > from.x ? 1 : to.x < from.x ? -1 : 0;
    const int stepY = to.y > from.y ? 1 : to.y < from.y ? -1 : 0;
    auto sample = [&](int k) { return grid.at(from.x + stepX * k, from.y + stepY * k); };

    // Split at the worst sample of each chord until every chord holds, then
    // read the kept samples off in order. Ties keep the first sample, which
    // is why callers always pass a segment from its top or left end.
    std::vector<char> keep(std::size_t(length) + 1, 0);
    work.clear();
    work.emplace_back(0, length);
    while (!work.empty()) {
        const auto [i, j] = work.back();
        work.pop_back();
        if (j - i < 2)
            continue;
        const std::int64_t zi = sample(i), zj = sample(j), span = j - i;
        std::int64_t worst = -1;
        int at = i;
        for (int k = i + 1; k < j; ++k) {
            const std::int64_t dev = std::llabs(zi * (j - k) + zj * (k - i) - span * sample(k));
            if (dev > worst) {
                worst = dev;
                at = k;
            }
        }
        if (!bound.exceeded(worst, span))
            continue;
        keep[std::size_t(at)] = 1;
        work.emplace_back(i, at);
        work.emplace_back(at, j);
    }
    for (int k = 1; k < length; ++k)
        if (keep[std::size_t(k)])
            kept.push_back({from.x + stepX * k, from.y + stepY * k});
}

} // namespace adaptive
