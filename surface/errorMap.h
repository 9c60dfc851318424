// How far a triangle mesh over a height field's samples lies from each
// sample, and the colours that show it on the full grid.
#pragma once

#include "heightfield/heightField.h"
#include "surface/gridPoints.h"
#include "trimesh/triangleMesh.h"

#include <vector>

// Per sample, row-major: |surface - height| in height units, where the
// surface is the mesh's triangle over the sample (vertices in column, row,
// height units, on samples). A sample on an edge takes the larger of its
// triangles' values; a sample no triangle covers is NaN. The same table
// for any thread count (0 = all cores).
std::vector<float> surfaceDistances(const HeightField &map, const TriangleMesh &mesh,
                                    int threads = 0);

// The grey g at distance 0, full red (255, 0, 0) at the bound and beyond, a
// linear ramp between; NaN is full red. A bound of 0 makes every distance
// above 0 full red.
void errorColour(std::uint8_t grey, float distance, double bound, std::uint8_t rgba[4]);

// Recolours the grid's points (one per sample, as buildGridPoints gives them).
void paintErrors(std::vector<GridPoint> &points, const std::vector<float> &distances, double bound);

// The largest distance, NaN (uncovered) counting as infinite; 0 for none.
double largestDistance(const std::vector<float> &distances);
