// The adaptive mesh as binary STL while it is being made: each tile's
// facets go to the file in order as the tile is done, so the whole mesh is
// never held and writing overlaps meshing. The bytes are those of
// writeMeshStlBinary(meshAdaptive(field, options)), the facet count
// written last into the header.
#pragma once

#include "adaptive/adaptiveMesher.h"
#include "output/byteSink.h"
#include "output/exportEvents.h"

#include <cstdint>
#include <string>

// Returns the facets written. Throws what meshAdaptive throws, and
// std::runtime_error for more facets than 32 bits count.
std::uint64_t writeStreamedStlBinary(const HeightField &field, const AdaptiveOptions &options,
                                     ByteSink &sink);
// Writes path atomically: a failure while meshing leaves no file.
std::uint64_t writeStreamedStlBinaryFile(const HeightField &field, const AdaptiveOptions &options,
                                         const std::string &path, const ExportEvents &events = {});
