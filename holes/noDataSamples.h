// Samples without a height (no-data) as every mesh takes them: marked in the
// field's validity mask, and given a stand-in height that no writer puts out
// but that keeps the map's height range, grey scale and model frame those of
// its real heights.
#pragma once

#include "heightfield/heightField.h"

// Marks NaN and infinite float samples as no-data, drops a mask in which
// every sample is valid (such a map is written as one without no-data, to
// the byte), and sets each no-data sample to the lowest valid height.
// Throws std::invalid_argument when no sample has a height.
void settleNoData(HeightField &map);

// Whether settleNoData would change map: a mask, or a float sample that is
// not finite.
bool hasNoData(const HeightField &map);
