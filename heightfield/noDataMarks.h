// Samples declared to have no height.
#pragma once

#include "heightfield/heightField.h"

// Marks every sample whose stored value is value as without a height: an
// 8-bit sample's grey level, a 16-bit sample's integer (0 to 65535, not
// its height), a float sample's value.
void markNoDataValue(HeightField &field, double value);
