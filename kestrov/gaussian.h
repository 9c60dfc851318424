// Gaussian smoothing of a FloatImage, all channels alike, borders by
// replication. Cost per pixel does not grow with sigma: small sigmas use a
// direct separable kernel of at most 25 taps, larger ones Deriche's
// fourth-order recursive filter in parallel form, whose border state is the
// exact response to the replicated edge value.
#pragma once

#include "floatImage.h"

namespace kestrov {

void gaussianBlur(FloatImage &image, double sigma);

} // namespace kestrov
