// Adaptive triangulation of a height field within a guaranteed vertical
// error: every sample lies within maxError height units of the surface.
#pragma once

#include "heightfield/heightField.h"
#include "trimesh/triangleMesh.h"

#include <cstdint>
#include <functional>
#include <span>

struct AdaptiveOptions {
    double maxError = 1.0; // height units, >= 0; infinity means any bound
    int threads = 0;       // 0 = all cores
    // Fraction done, 0 to 1; may be called from the calling thread only.
    // An exception it throws cancels the mesh and leaves meshAdaptive.
    std::function<void(double)> progress;
};

// Vertices are (column, row, height) with the height in height units as a
// float; triangles counter-clockwise seen from +z. The bytes do not depend
// on the thread count. A map narrower than 2 samples either way gives an
// empty mesh. Throws std::invalid_argument for a negative or NaN bound, a
// negative thread count, a valid float sample that is NaN or infinite, a
// validity mask not of the map's size, or a map of more than 2^32 - 1
// samples. The bound is decided exactly: 8-bit levels
// and 16-bit samples (the bound times 257) in integers, floats on a fixed
// point whose rounding is taken off the bound; when a float map's rounding
// exceeds the bound (a bound near 0 on fractional floats) every sample is
// kept. The mesh is the full grid's rectangle, with no wall or base; on a
// map with a validity mask it covers exactly the cells whose four corners
// are valid, the bound holding at every sample it covers (the values of
// invalid samples are never read), and is empty when there is no such cell.
TriangleMesh meshAdaptive(const HeightField &field, const AdaptiveOptions &options);

struct AdaptiveResult {
    TriangleMesh mesh;
    double maxError = 0; // the bound the mesh meets, in height units
};

// The mesh of the smallest bound, not above options.maxError, whose mesh has
// at most maxTriangles triangles (>= 2, else std::invalid_argument), found by
// bisection on the bound to within 1/64 of it. When even options.maxError
// needs more triangles, its mesh is returned with maxError = options.maxError
// (the bound is kept; the caller sees the count over the budget). Pass an
// infinite maxError for a budget alone. Progress covers the whole search.
AdaptiveResult meshAdaptiveWithin(const HeightField &field, std::uint64_t maxTriangles,
                                  const AdaptiveOptions &options);

// Where meshAdaptiveInOrder hands the mesh, a tile at a time, so that no
// whole mesh is held: make turns a tile's triangles, three corners each
// (the vertices meshAdaptive gives them), into the bytes of slot (one of buffers) on any
// thread (worker, from 0, names its scratch space); use takes slot's bytes
// on the calling thread, in the order of meshAdaptive's triangles. A slot
// is made again once `held` slots after it were used (buffers > held).
// whole takes the mesh at once when no bound in steps can be promised
// (meshAdaptive's every sample): that mesh is the full grid's.
struct TileOutput {
    std::size_t buffers = 4, held = 0;
    std::function<void(std::span<const MeshVertex> corners, std::size_t slot, int worker)> make;
    std::function<void(std::size_t slot)> use;
    std::function<void(const TriangleMesh &mesh)> whole;
};

// meshAdaptive's triangles, in its order, handed to output as they are
// made; throws what meshAdaptive throws, and what output throws.
void meshAdaptiveInOrder(const HeightField &field, const AdaptiveOptions &options,
                         const TileOutput &output);
