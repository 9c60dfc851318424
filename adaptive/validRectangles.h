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

// The tile's valid cells as rectangles: of the greedy covers in row and in
// column order (each free cell grows along its line while valid, then
// across while the whole run beside it is), the one with fewer rectangles.
// `other` and `taken` are scratch space.
void validRectangles(const HeightField &field, TileRect tile, std::vector<TileRect> &out,
                     std::vector<TileRect> &other, std::vector<char> &taken);

} // namespace adaptive
