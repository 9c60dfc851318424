// An independent check of an adaptive mesh, by brute force: every vertex a
// valid sample with its own height, the triangles tiling the valid cells
// (those with four valid corners; all of them on a map without holes)
// exactly: counter-clockwise, none degenerate, none over a cell that misses
// a corner, areas summing to the valid cells, each inner edge shared by two
// triangles and each outer edge on the valid cells' outline; and every
// sample that a triangle covers within the bound, decided in exact rational
// arithmetic on the map's own samples.
#pragma once

#include "heightfield/heightField.h"
#include "trimesh/triangleMesh.h"

#include <string>

// An empty string when the mesh passes; otherwise the first fault found.
std::string checkMesh(const HeightField &field, const TriangleMesh &mesh, double maxError);
