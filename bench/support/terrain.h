// The benchmark's terrains, made here from a fixed seed: a smooth fractal
// relief over the full grey range, and the same plus N(0, 1) grey noise.
#pragma once

#include "heightfield/heightField.h"

HeightField makeTerrain(int size, bool noisy, unsigned seed = 20261220);
