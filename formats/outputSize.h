// How large a mesh file of a format grows with its counts: an estimate for
// warning before a very large write, not a promise.
#pragma once

#include "formats/outputFormats.h"

#include <cstdint>

// Bytes of a file of format with that many vertices and triangles.
std::uint64_t estimatedFileBytes(ExportFormat format, std::uint64_t vertices,
                                 std::uint64_t triangles);
// The full grid of a columns x rows map: every sample a vertex, two
// triangles per cell.
std::uint64_t estimatedGridFileBytes(ExportFormat format, int columns, int rows);
