/*
 * Thins the grid to every step-th row and column, lays a serpentine strip over the thinned grid
 * and rewrites its indices for the full grid's table.
 */
#include "surface/previewStrip.h"

#include "surface/serpentineStrip.h"

#include <cmath>

namespace {

// 0, step, 2 step, ... and the last index, which a plain stride may skip.
std::vector<int> sampled(int count, int step)
{
    std::vector<int> picks;
    for (int i = 0; i < count - 1; i += step)
        picks.push_back(i);
    picks.push_back(count - 1);
    return picks;
}

} // namespace

std::vector<std::uint32_t> buildPreviewStrip(int width, int height, std::int64_t maxVertices)
{
    const std::int64_t full = serpentineStripLength(width, height);
    if (full <= maxVertices || maxVertices < 1)
        return {};
    // A first guess from the area, widened until a narrow grid fits too.
    int step = int(std::ceil(std::sqrt(double(full) / double(maxVertices))));
    // Must agree with the size of sampled(): 10 at stride 4 gives 8 / 4 + 2 = 4, for 0, 4, 8, 9.
    auto coarseCount = [](int count, int stride) {
        return count < 2 ? count : (count - 2) / stride + 2;
    };
    // The cap on step ends the search when even two lines each way, 4 vertices, exceed
    // maxVertices.
    while (step < width + height &&
           serpentineStripLength(coarseCount(width, step), coarseCount(height, step)) > maxVertices)
        ++step;
    const std::vector<int> columns = sampled(width, step);
    const std::vector<int> rows = sampled(height, step);
    std::vector<std::uint32_t> strip = buildSerpentineStrip(int(columns.size()), int(rows.size()));
    const std::size_t coarseWidth = columns.size();
    // With 4 coarse columns, index 6 is coarse row 1, column 2.
    for (std::uint32_t &index : strip)
        index = std::uint32_t(std::int64_t(rows[index / coarseWidth]) * width +
                              columns[index % coarseWidth]);
    return strip;
}
