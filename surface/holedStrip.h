// The strip over a grid with samples without a height: each band's runs of
// valid cells, each run its own stretch of the strip, joined to the next by
// two repeated indices (degenerate triangles, which draw nothing), so the
// holes stay open in the viewer. The viewer draws both faces, so a join
// turning a run's winding over shows nothing different.
#pragma once

#include "heightfield/heightField.h"

#include <cstdint>
#include <vector>

// Indices into the row-major grid point table; empty when no cell is valid.
// Throws std::length_error when the grid is too large to be drawn as one
// indexed strip.
std::vector<std::uint32_t> buildHoledStrip(const HeightField &map);
