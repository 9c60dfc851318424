// The quality and speed yardstick: plain greedy insertion over the whole
// map, untiled and single-threaded, with a global priority queue, Delaunay
// flips and the mesher's own exact predicate. Kept in the benchmark only.
#pragma once

#include "heightfield/heightField.h"
#include "trimesh/triangleMesh.h"

TriangleMesh referenceMesh(const HeightField &field, double maxError);
