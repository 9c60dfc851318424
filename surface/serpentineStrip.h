// One triangle strip over the whole grid, walked as a serpentine: even bands
// left to right, odd bands right to left, turning at the end column.
#pragma once

#include <cstdint>
#include <vector>

// (H - 1) * (2W - 1) + 1 for H >= 2, 1 for H = 1, 0 for an empty grid.
std::int64_t serpentineStripLength(int width, int height);

// Indices into the row-major grid point table. Throws std::length_error when
// the grid is too large to be drawn as one indexed strip.
std::vector<std::uint32_t> buildSerpentineStrip(int width, int height);
