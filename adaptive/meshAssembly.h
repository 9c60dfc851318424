// The tiles' meshes joined into one, in tile order. Each sample belongs to
// the one tile whose half-open rectangle holds it, which hands out its id;
// the other tiles sharing it read the id from the base-grid line it lies
// on. Ids are prefix sums over the tiles, so the bytes do not depend on
// the threads, and all three passes run on every thread.
#pragma once

#include "adaptive/tileLayout.h"
#include "adaptive/tileTriangulator.h"
#include "heightfield/heightField.h"
#include "trimesh/triangleMesh.h"

#include <memory>
#include <vector>

namespace adaptive {

// tiles[i] covers rects[i]; their buffers are released once joined.
// byClaim, for a map with holes, numbers a vertex shared by tiles in the
// last of them that has it, since the one holding it may not.
TriangleMesh assembleTiles(const HeightField &field, const TileGrid &grid,
                           const std::vector<TileRect> &rects, const std::vector<TileMesh *> &tiles,
                           int threads, bool byClaim = false);

// Every sample a vertex, two triangles a cell as the grid writers make
// them: the answer when no coarser mesh can be promised.
TriangleMesh fullGridMesh(const HeightField &field);
// The same over the valid cells alone, with the corners of valid cells as
// vertices; fullGridMesh for a map without holes.
TriangleMesh validGridMesh(const HeightField &field);

} // namespace adaptive
