// The closure of a top surface with holes: a wall down every edge of the
// top's outline (the outer one and each hole's) and a bottom that is the
// top's own triangulation laid flat, facing down. Every edge is then shared
// by exactly two facets, the solid stays outward, and its volume is the
// sum of the top's prisms down to the bottom, whatever the outline's shape.
#pragma once

#include "trimesh/triangleMesh.h"

#include <cstddef>

// Adds to top (triangles counter-clockwise seen from +z) its bottom twins
// at z = bottom, the walls and the bottom. An outline edge is a directed
// edge of the top that no triangle uses the other way. Throws
// std::runtime_error when the solid needs more than 32-bit indices.
void closeOutline(TriangleMesh &top, float bottom);

// Triangles closeOutline adds to a top of `triangles` triangles with
// `outlineEdges` outline edges.
inline std::size_t outlineClosureTriangles(std::size_t triangles, std::size_t outlineEdges)
{
    return triangles + 2 * outlineEdges;
}

// The outline edges of a mesh, counted.
std::size_t outlineEdgeCount(const TriangleMesh &top);
