/*
 * Scans the cells row by row and appends six indices for each valid one, refusing grids whose
 * indices or index count grow too large.
 */
#include "surface/validCellIndices.h"

#include <limits>
#include <stdexcept>

std::vector<std::uint32_t> buildValidCellTriangles(const HeightField &map)
{
    const int width = map.width, height = map.height;
    if (std::int64_t(width) * height > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
        throw std::length_error("Depth map too large to convert into one mesh");
    std::vector<std::uint32_t> indices;
    for (int r = 0; r + 1 < height; ++r)
        for (int c = 0; c + 1 < width; ++c)
            if (map.cellValid(c, r)) {
                const auto tl = std::uint32_t(map.index(c, r)), tr = tl + 1;
                const auto bl = std::uint32_t(map.index(c, r + 1)), br = bl + 1;
                // Both triangles share the diagonal from tr to bl and wind alike: at width 4, cell
                // (0, 0) gives 0 4 1 and 1 4 5.
                indices.insert(indices.end(), {tl, bl, tr, tr, bl, br});
            }
    if (indices.size() > std::size_t(std::numeric_limits<std::int32_t>::max()))
        throw std::length_error("Depth map too large to convert into one mesh");
    return indices;
}
