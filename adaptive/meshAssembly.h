// The tiles' meshes joined into one, in tile order: vertex ids are handed
// out as tiles come, a side vertex once for all the tiles that share it,
// so the bytes do not depend on which thread meshed which tile.
#pragma once

#include "heightField.h"
#include "tileTriangulator.h"
#include "triangleMesh.h"

#include <vector>

namespace adaptive {

TriangleMesh assembleTiles(const HeightField &field, const std::vector<const TileMesh *> &tiles);

// Every sample a vertex, two triangles a cell as the grid writers make
// them: the answer when no coarser mesh can be promised.
TriangleMesh fullGridMesh(const HeightField &field);

} // namespace adaptive
