// The error bound the Adaptive mesh dialog asks for.
#pragma once

#include "heightfield/heightField.h"

struct AdaptiveBound {
    double value = 1;
    bool percentOfRange = false; // else height units (grey levels for 8 and 16 bits)
};

// In height units: a percentage of the map's lowest-to-highest range, or
// the value itself. Throws std::invalid_argument for a negative or NaN value.
double boundInHeightUnits(const AdaptiveBound &bound, const HeightField &map);
