// Height fields the mesher's tests run over, made from fixed seeds.
#pragma once

#include "heightfield/heightField.h"

#include <cstdint>
#include <string>

// Kinds: "noisy" (smooth relief plus unit grey noise), "smooth", "steps"
// (terraces and cliffs), "spike" (one tall sample on flat ground),
// "constant", "random" (any byte), "wide16" (random 16-bit), "float"
// (relief in metres with fine float noise).
HeightField makeTestMap(const std::string &kind, int width, int height, std::uint32_t seed = 7);

// The same map at 16 bits, each level s stored as 257 * s.
HeightField widened(const HeightField &bytes);

// The map with a validity mask cut in a pattern: "blobs" (irregular discs
// inside), "border" (holes cut by the map's sides and a corner), "single"
// (one sample), "diagonal" (a one-sample gap along a diagonal), "tiny"
// (many scattered samples), "lastCell" (all but one cell missing),
// "none" (a mask with every sample valid), "all" (no sample valid). A
// float map's missing samples become NaN, which no mesh may read.
HeightField withHoles(HeightField map, const std::string &pattern, std::uint32_t seed = 11);

// Irregular blobs of missing samples over about `share` of the map, radii
// from 8 samples up, as no-data lies on a scanned DEM.
HeightField withBlobs(HeightField map, double share, std::uint32_t seed = 5);
