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
