// Adaptive triangulation of a height field within a guaranteed vertical
// error: every sample lies within maxError height units of the surface.
#pragma once

#include "heightField.h"
#include "triangleMesh.h"

#include <cstdint>
#include <functional>

struct AdaptiveOptions {
    double maxError = 1.0; // height units, >= 0
    int threads = 0;       // 0 = all cores
    // Fraction done, 0 to 1; may be called from the calling thread only.
    std::function<void(double)> progress;
};

// Vertices are (column, row, height) with the height in height units as a
// float; triangles counter-clockwise seen from +z. The bytes do not depend
// on the thread count. A map narrower than 2 samples either way gives an
// empty mesh. Throws std::invalid_argument for a negative or NaN bound.
TriangleMesh meshAdaptive(const HeightField &field, const AdaptiveOptions &options);

struct AdaptiveResult {
    TriangleMesh mesh;
    double maxError = 0; // the bound the mesh meets, in height units
};

// The mesh of the smallest bound, not above options.maxError, whose mesh has
// at most maxTriangles triangles (>= 2), found by bisection on the bound.
AdaptiveResult meshAdaptiveWithin(const HeightField &field, std::uint64_t maxTriangles,
                                  const AdaptiveOptions &options);
