// Counts the heap bytes a benchmarked call holds at its peak, through a
// replaced global operator new/delete (defined in allocationCounter.cpp).
#pragma once

#include <cstddef>

namespace allocation {

// Starts a new peak from what is held now; returns that level.
std::size_t resetPeak();
// The highest level since resetPeak.
std::size_t peak();

} // namespace allocation
