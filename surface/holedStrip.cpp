/*
 * Each band is scanned for runs of valid cells, and each run becomes a zigzag of upper and lower
 * samples appended to one index list.
 */
#include "surface/holedStrip.h"

#include <limits>
#include <stdexcept>

std::vector<std::uint32_t> buildHoledStrip(const HeightField &map)
{
    const int width = map.width, height = map.height;
    if (std::int64_t(width) * height > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
        throw std::length_error("Depth map too large to convert into one mesh");
    std::vector<std::uint32_t> strip;
    const auto at = [&](int c, int r) { return std::uint32_t(map.index(c, r)); };
    for (int r = 0; r + 1 < height; ++r)
        for (int c = 0; c + 1 < width;) {
            if (!map.cellValid(c, r)) {
                ++c;
                continue;
            }
            // A run ending in 7 before one starting 12, 22 reads 7, 7, 12, 12, 22, so any three
            // indices across the join hold a repeat.
            if (!strip.empty()) {
                const std::uint32_t last = strip.back();
                strip.push_back(last);
                strip.push_back(at(c, r));
            }
            strip.push_back(at(c, r));
            strip.push_back(at(c, r + 1));
            // This moves the outer loop's c as well, so the search resumes at the cell that ended
            // the run.
            for (; c + 1 < width && map.cellValid(c, r); ++c) {
                strip.push_back(at(c + 1, r));
                strip.push_back(at(c + 1, r + 1));
            }
        }
    if (strip.size() > std::size_t(std::numeric_limits<std::int32_t>::max()))
        throw std::length_error("Depth map too large to convert into one mesh");
    return strip;
}
