#include "adaptive/validRectangles.h"

#include <algorithm>
#include <cstring>

namespace adaptive {

bool tileHasHole(const HeightField &field, TileRect tile)
{
    if (!field.hasHoles())
        return false;
    const auto span = std::size_t(tile.x1 - tile.x0 + 1);
    for (int y = tile.y0; y <= tile.y1; ++y)
        if (std::memchr(field.validity.data() + field.index(tile.x0, y), 0, span))
            return true;
    return false;
}

void validRectangles(const HeightField &field, TileRect tile, std::vector<TileRect> &out,
                     std::vector<char> &taken)
{
    out.clear();
    const int columns = tile.x1 - tile.x0, rows = tile.y1 - tile.y0;
    taken.assign(std::size_t(columns) * std::size_t(rows), 0);
    auto free = [&](int c, int r) {
        return !taken[std::size_t(r) * std::size_t(columns) + std::size_t(c)] &&
               field.cellValid(tile.x0 + c, tile.y0 + r);
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            if (!free(c, r))
                continue;
            int right = c + 1;
            while (right < columns && free(right, r))
                ++right;
            int bottom = r + 1;
            for (; bottom < rows; ++bottom) {
                int k = c;
                while (k < right && free(k, bottom))
                    ++k;
                if (k < right)
                    break;
            }
            for (int y = r; y < bottom; ++y)
                std::fill_n(taken.begin() + std::ptrdiff_t(std::size_t(y) * std::size_t(columns) +
                                                           std::size_t(c)),
                            right - c, char(1));
            out.push_back({tile.x0 + c, tile.y0 + r, tile.x0 + right, tile.y0 + bottom});
        }
}

} // namespace adaptive
