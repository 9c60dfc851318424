// Where the tiles go. Base tiles of 64 x 64 cells cover the map; quadtree
// nodes whose base tiles together need few inside vertices merge into one
// tile, so dense ground stays on small cache-resident tiles and smooth
// ground is meshed in a few big ones, close to what one global mesh gets.
#pragma once

#include "adaptive/borderSimplifier.h"
#include "adaptive/exactPredicate.h"
#include "adaptive/sampleGrid.h"
#include "adaptive/tileTriangulator.h"

#include <cstdint>
#include <vector>

namespace adaptive {

// The base tiles of a width x height map.
class TileGrid {
public:
    // A base tile fits in L1 with its triangles; kept internal and guarded
    // by the bench's quality table, as is the merge threshold.
    static constexpr int kBaseCells = 64;

    TileGrid(int width, int height);

    int tilesX() const { return m_tilesX; }
    int tilesY() const { return m_tilesY; }
    std::size_t count() const { return std::size_t(m_tilesX) * std::size_t(m_tilesY); }
    // Sample coordinates of base tile lines 0..tilesX and 0..tilesY.
    int column(int bx) const;
    int row(int by) const;

private:
    int m_width, m_height, m_tilesX, m_tilesY;
};

// A tile of the layout: base tiles [bx0, bx1) x [by0, by1).
struct LayoutTile {
    int bx0, by0, bx1, by1;
    bool isBase() const { return bx1 - bx0 == 1 && by1 - by0 == 1; }
};

// Merges quadtree nodes top down while their base tiles' vertices (corners
// aside) sum to at most 256; returns the tiles in quadtree order.
std::vector<LayoutTile> mergeTiles(const TileGrid &grid,
                                   const std::vector<std::uint32_t> &vertices);

// The base-grid points where some tile of a layout has a corner: a side is
// simplified in pieces between them, so tiles meeting there agree.
class Junctions {
public:
    Junctions(const TileGrid &grid, const std::vector<LayoutTile> &tiles);
    bool at(int bx, int by) const
    {
        return m_marks[std::size_t(by) * std::size_t(m_stride) + std::size_t(bx)] != 0;
    }

private:
    int m_stride;
    std::vector<char> m_marks;
};

TileRect rectOf(const TileGrid &grid, const LayoutTile &tile);

// The tile's side vertices: each piece between junctions simplified on its
// own, and the junctions kept. A base tile's sides hold no junction, so
// `junctions` may be null for it.
void sidesOf(const SampleGrid &samples, const ErrorBound &bound, const TileGrid &grid,
             const Junctions *junctions, const LayoutTile &tile, TileSides &sides,
             std::vector<std::pair<int, int>> &work);

} // namespace adaptive
