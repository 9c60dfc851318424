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

namespace {

// Greedy cover in row order, or in column order when `down`, of the cells
// marked 1 in `cells` (row-major over the tile's cells, cleared as they are
// taken): each free cell grows along the order's lines first, then across
// while the whole run next to it is free.
void greedyCover(TileRect tile, bool down, char *cells, std::vector<TileRect> &out)
{
    out.clear();
    const int columns = tile.x1 - tile.x0, rows = tile.y1 - tile.y0;
    // (u, v): u along the lines, v across them.
    const int along = down ? rows : columns, across = down ? columns : rows;
    const std::size_t stepU = down ? std::size_t(columns) : 1,
                      stepV = down ? 1 : std::size_t(columns);
    for (int v = 0; v < across; ++v)
        for (int u = 0; u < along; ++u) {
            const std::size_t at = std::size_t(u) * stepU + std::size_t(v) * stepV;
            if (!cells[at])
                continue;
            int end = u + 1;
            while (end < along && cells[at + std::size_t(end - u) * stepU])
                ++end;
            int far = v + 1;
            for (; far < across; ++far) {
                const std::size_t line = at + std::size_t(far - v) * stepV;
                int k = 0;
                while (k < end - u && cells[line + std::size_t(k) * stepU])
                    ++k;
                if (k < end - u)
                    break;
            }
            for (int b = 0; b < far - v; ++b)
                for (int a = 0; a < end - u; ++a)
                    cells[at + std::size_t(b) * stepV + std::size_t(a) * stepU] = 0;
            out.push_back(down ? TileRect{tile.x0 + v, tile.y0 + u, tile.x0 + far, tile.y0 + end}
                               : TileRect{tile.x0 + u, tile.y0 + v, tile.x0 + end, tile.y0 + far});
        }
}

} // namespace

void validRectangles(const HeightField &field, TileRect tile, std::vector<TileRect> &out,
                     std::vector<TileRect> &other, std::vector<char> &taken)
{
    const int columns = tile.x1 - tile.x0, rows = tile.y1 - tile.y0;
    const std::size_t cells = std::size_t(columns) * std::size_t(rows);
    // The tile's cell validity once, then a copy for each cover to use up.
    const std::size_t points = std::size_t(columns + 1) * std::size_t(rows + 1);
    taken.resize(2 * cells + points);
    char *valid = taken.data(), *free = valid + cells, *seen = free + cells;
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t *above = field.validity.data() + field.index(tile.x0, tile.y0 + r),
                           *below = above + field.width;
        for (int c = 0; c < columns; ++c)
            valid[std::size_t(r) * std::size_t(columns) + std::size_t(c)] =
                char(above[c] & above[c + 1] & below[c] & below[c + 1]);
    }
    std::copy_n(valid, cells, free);
    greedyCover(tile, false, free, out);
    std::copy_n(valid, cells, free);
    greedyCover(tile, true, free, other);

    // Every rectangle corner is a vertex the mesh must keep, so the cover
    // with fewer distinct corners wins; rows on a tie.
    const int stride = columns + 1;
    auto corners = [&](const std::vector<TileRect> &cover) {
        std::fill_n(seen, points, char(0));
        std::size_t count = 0;
        auto mark = [&](int x, int y) {
            char &at =
                seen[std::size_t(y - tile.y0) * std::size_t(stride) + std::size_t(x - tile.x0)];
            count += !at;
            at = 1;
        };
        for (const TileRect &r : cover) {
            mark(r.x0, r.y0);
            mark(r.x1, r.y0);
            mark(r.x0, r.y1);
            mark(r.x1, r.y1);
        }
        return count;
    };
    if (corners(other) < corners(out))
        out.swap(other);
}

} // namespace adaptive
