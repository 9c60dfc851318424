// A closed solid's walls and bottom with vertices of their own, so vertex
// normals keep its edges sharp: each wall flat and square to its side, the
// bottom flat, the top shaded by its own facets alone.
#pragma once

#include "trimesh/triangleMesh.h"

// The solid with every wall triangle's corners copied per wall (added after
// the solid's vertices, in triangle order), the top and bottom keeping the
// solid's vertices, which the walls then no longer touch. A wall triangle
// is one with all corners on one side of the bounding box (x or y at its
// least or greatest): a top or bottom facet never is, having an area seen
// from above. Triangles keep their order.
TriangleMesh withSharpEdges(TriangleMesh solid);
