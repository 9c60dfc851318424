// A tile with holes meshed as rectangles of valid cells: each rectangle is
// an ordinary tile for the triangulator, so the bound and the exact tests
// stay those of the full tiles, and the union of the rectangles is exactly
// the tile's valid cells.
#pragma once

#include "adaptive/tileTriangulator.h"
#include "heightfield/heightField.h"

#include <vector>

namespace adaptive {

// True when some cell of the tile misses a corner, that is when some
// sample of its closed rectangle has no height.
bool tileHasHole(const HeightField &field, TileRect tile);

// The tile's valid cells as rectangles, in row order of their top-left
// cells: each cell not yet taken grows right while valid, then down while
// the whole run below is valid. `taken` is scratch space.
void validRectangles(const HeightField &field, TileRect tile, std::vector<TileRect> &out,
                     std::vector<char> &taken);

} // namespace adaptive
