// Heights for the samples without one, for users who want a whole surface
// rather than holes. Both clear the validity mask.
#pragma once

#include "heightfield/heightField.h"

// Inverse-distance interpolation: each no-data sample takes the mean of the
// nearest valid sample along each of the eight rows, columns and diagonals
// through it, weighted by 1 / distance^2 (a diagonal step counting sqrt 2).
// Samples no line reaches are filled in further passes from the samples
// filled before them. 8- and 16-bit maps round to their nearest level.
// Deterministic: the same map always gets the same heights. Throws
// std::invalid_argument when no sample has a height.
void fillNoData(HeightField &map);

// Sets every no-data sample to height (in height units). An 8- or 16-bit
// map that cannot hold it exactly becomes a float map. Throws
// std::invalid_argument when height is not finite or no sample has a
// height.
void setNoDataHeight(HeightField &map, double height);

// What a run does with samples without a height: leave holes (the
// default), interpolate them, or give them one height.
struct NoDataChoice {
    bool fill = false;
    bool constant = false;
    double height = 0; // when constant
};

// settleNoData, then the choice's fill or height. Throws
// std::invalid_argument when no sample has a height, or when holes are left
// and no cell has a height at all four corners.
void applyNoDataChoice(HeightField &map, const NoDataChoice &choice);
