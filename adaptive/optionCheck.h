// The checks both entry points make before any work.
#pragma once

#include "adaptive/adaptiveMesher.h"

namespace adaptive {

// Throws std::invalid_argument naming what is wrong with the options or
// with the field's size and sample count.
void checkOptions(const HeightField &field, const AdaptiveOptions &options);

} // namespace adaptive
