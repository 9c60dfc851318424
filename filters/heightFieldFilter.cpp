// Placeholder until the full-precision path through Kestrov's kernels lands.
#include "heightFieldFilter.h"

#include <stdexcept>

HeightField filterHeightField(const HeightField &, const HeightFilterRequest &)
{
    throw std::runtime_error("filters on 16-bit and float maps are not available yet");
}
