// Models of a map with samples without a height: the top is the valid cells
// only (validCells.h), and a solid gets a wall along every lattice edge
// between a valid and a missing cell (the outline and every hole), and a
// bottom that is the same valid cells at the bottom's level, facing down.
//
// The solid is closed and outward and its volume is the sum of the valid
// cells' prisms. Where two valid cells meet only at a corner, each keeps a
// vertex of its own there, so no edge of the indexed mesh has more than two
// facets.
#pragma once

#include "heightfield/heightField.h"
#include "solid/modelFrame.h"
#include "trimesh/triangleMesh.h"

// The model of field's valid cells in frame: the top alone, or the closed
// solid. Throws std::invalid_argument when no cell is valid.
TriangleMesh holedModel(const HeightField &field, const ModelFrame &frame, bool solid);
