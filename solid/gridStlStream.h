// Binary STL of the full grid in a model frame, streamed two pixel rows at
// a time through the grid writers' facet walk, so a 4096 x 4096 map never
// holds its 33 M triangles; a solid's walls and bottom follow the grid's
// facets, and the header counts them all up front.
#pragma once

#include "heightfield/heightField.h"
#include "output/byteSink.h"
#include "solid/modelFrame.h"

#include <functional>

// The same facets, in the same order and with the same corners, as the
// binary STL of solidOf(gridSurface(field, frame), ...) (closed) or of
// gridSurface(field, frame) (open).
void writeGridStlBinary(const HeightField &field, const ModelFrame &frame, bool closed,
                        ByteSink &sink, const std::function<void(double)> &progress = {});
