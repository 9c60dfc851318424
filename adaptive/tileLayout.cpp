/*
 * Divides the map into base tiles, merges those with few vertices into larger ones, and derives
 * each tile's rectangle and side vertices. mergeTiles needs a vertex count for every base tile,
 * row by row; Junctions is built from a list of tiles and tells sidesOf where to cut. Tiles are
 * held in base-grid lines, which TileGrid turns into sample coordinates.
 */
#include "adaptive/tileLayout.h"

#include <algorithm>

namespace adaptive {

namespace {

// 256 vertices keep a merged tile's queue short; like the base tile's size
// it came from two synthetic maps, and the bench's quality table guards it.
constexpr int kBaseCells = TileGrid::kBaseCells;
constexpr std::uint64_t kMergeVertices = 256;

// Rounds up over cells, which are one fewer than the samples: 65 samples make one tile, 66 make
// two, and a single sample makes none.
int tilesAlong(int samples) { return (samples - 1 + kBaseCells - 1) / kBaseCells; }

} // namespace

TileGrid::TileGrid(int width, int height)
    : m_width(width), m_height(height), m_tilesX(tilesAlong(width)), m_tilesY(tilesAlong(height))
{}

int TileGrid::column(int bx) const
{
    return int(std::min<std::int64_t>(std::int64_t(bx) * kBaseCells, m_width - 1));
}

int TileGrid::row(int by) const
{
    return int(std::min<std::int64_t>(std::int64_t(by) * kBaseCells, m_height - 1));
}

std::vector<LayoutTile> mergeTiles(const TileGrid &grid, const std::vector<std::uint32_t> &vertices)
{
    // Sums over rectangles of base tiles from a summed-area table.
    const std::size_t nx = std::size_t(grid.tilesX()), ny = std::size_t(grid.tilesY());
    // Entry (x, y) sums the base tiles left of x and above y; the extra row and column of zeros
    // spare the first tiles a special case.
    std::vector<std::uint64_t> table((nx + 1) * (ny + 1), 0);
    for (std::size_t y = 0; y < ny; ++y)
        for (std::size_t x = 0; x < nx; ++x)
            table[(y + 1) * (nx + 1) + x + 1] = vertices[y * nx + x] + table[y * (nx + 1) + x + 1] +
                                                table[(y + 1) * (nx + 1) + x] -
                                                table[y * (nx + 1) + x];
    auto sum = [&](const LayoutTile &t) {
        // The block above and left of the tile is subtracted twice, so it is added back once.
        auto at = [&](int x, int y) { return table[std::size_t(y) * (nx + 1) + std::size_t(x)]; };
        return at(t.bx1, t.by1) - at(t.bx0, t.by1) - at(t.bx1, t.by0) + at(t.bx0, t.by0);
    };

    // A power of two covering the grid both ways, so that halving reaches exactly 1: a 5 x 3 grid
    // gets a root of 8.
    int size = 1;
    while (size < grid.tilesX() || size < grid.tilesY())
        size *= 2;
    std::vector<LayoutTile> tiles;
    struct Node {
        int x, y, size;
    };
    std::vector<Node> stack{{0, 0, size}};
    while (!stack.empty()) {
        const Node node = stack.back();
        stack.pop_back();
        const LayoutTile tile{node.x, node.y, std::min(node.x + node.size, grid.tilesX()),
                              std::min(node.y + node.size, grid.tilesY())};
        // Nodes wholly outside the grid end here, while those across its edge were clipped above.
        // In the 5 x 3 grid, the size 4 node at (4, 0) becomes 1 x 3 and the one at (0, 4) is
        // dropped.
        if (tile.bx0 >= tile.bx1 || tile.by0 >= tile.by1)
            continue;
        // A base tile is kept however many vertices it has. This also ends the splitting, since a
        // node of size 1 is either a base tile or empty and half never becomes 0.
        if (tile.isBase() || sum(tile) <= kMergeVertices) {
            tiles.push_back(tile);
            continue;
        }
        const int half = node.size / 2;
        // Pushed in reverse so they come off in reading order.
        stack.push_back({node.x + half, node.y + half, half});
        stack.push_back({node.x, node.y + half, half});
        stack.push_back({node.x + half, node.y, half});
        stack.push_back({node.x, node.y, half});
    }
    return tiles;
}

Junctions::Junctions(const TileGrid &grid, const std::vector<LayoutTile> &tiles)
    : m_stride(grid.tilesX() + 1),
      m_marks(std::size_t(grid.tilesX() + 1) * std::size_t(grid.tilesY() + 1), 0)
{
    auto mark = [&](int x, int y) {
        m_marks[std::size_t(y) * std::size_t(m_stride) + std::size_t(x)] = 1;
    };
    for (const LayoutTile &t : tiles) {
        mark(t.bx0, t.by0);
        mark(t.bx1, t.by0);
        mark(t.bx0, t.by1);
        mark(t.bx1, t.by1);
    }
}

TileRect rectOf(const TileGrid &grid, const LayoutTile &tile)
{
    return {grid.column(tile.bx0), grid.row(tile.by0), grid.column(tile.bx1), grid.row(tile.by1)};
}

namespace {

// One side from its top or left end, along a base-grid line: pieces between
// junctions, each simplified, with the junctions between them kept.
void side(const SampleGrid &samples, const ErrorBound &bound, const TileGrid &grid,
          const Junctions *junctions, bool horizontal, int line, int from, int to,
          std::vector<BorderPoint> &out, std::vector<std::pair<int, int>> &work)
{
    auto point = [&](int along) {
        return horizontal ? BorderPoint{grid.column(along), grid.row(line)}
                          : BorderPoint{grid.column(line), grid.row(along)};
    };
    out.clear();
    int start = from;
    for (int at = from + 1; at <= to; ++at) {
        const bool junction =
            at == to ||
            (junctions && (horizontal ? junctions->at(at, line) : junctions->at(line, at)));
        if (!junction)
            continue;
        simplifyBorder(samples, bound, point(start), point(at), out, work);
        if (at < to)
            out.push_back(point(at));
        start = at;
    }
}

} // namespace

void sidesOf(const SampleGrid &samples, const ErrorBound &bound, const TileGrid &grid,
             const Junctions *junctions, const LayoutTile &tile, TileSides &sides,
             std::vector<std::pair<int, int>> &work)
{
    side(samples, bound, grid, junctions, true, tile.by0, tile.bx0, tile.bx1, sides.top, work);
    side(samples, bound, grid, junctions, false, tile.bx1, tile.by0, tile.by1, sides.right, work);
    side(samples, bound, grid, junctions, true, tile.by1, tile.bx0, tile.bx1, sides.bottom, work);
    side(samples, bound, grid, junctions, false, tile.bx0, tile.by0, tile.by1, sides.left, work);
    // Reversed only after simplifying: the tiles on both hands of a line thus pass simplifyBorder
    // the same ends in the same order.
    std::reverse(sides.bottom.begin(), sides.bottom.end());
    std::reverse(sides.left.begin(), sides.left.end());
}

} // namespace adaptive
