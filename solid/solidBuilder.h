// Closed solids over a height field: the top surface (full grid or an
// adaptive mesh), four vertical walls down to a flat bottom, the bottom.
//
// Walls take exactly the top's boundary vertices, each boundary edge gives
// two wall triangles down to its bottom twins, and the bottom is a fan
// around one centre vertex strictly inside it, so no facet is degenerate
// and every edge is shared by exactly two facets. Triangles turn counter-
// clockwise seen from outside: the top from +z, walls outward, bottom -z.
#pragma once

#include "heightfield/heightField.h"
#include "solid/modelFrame.h"
#include "trimesh/triangleMesh.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// A top surface in model positions and its boundary loop: vertex ids in
// the order the top's own boundary edges run in sample order (counter-
// clockwise from +z with rows at y = r), starting at sample (0, 0).
struct Surface {
    TriangleMesh mesh;
    std::vector<std::uint32_t> loop;
};

// Calls point(column, row) for the boundary samples of a width x height
// grid in loop order: row 0 left to right, the last column downwards, the
// last row right to left, column 0 upwards.
template <class Point>
void forEachLoopSample(int width, int height, Point &&point)
{
    for (int c = 0; c + 1 < width; ++c)
        point(c, 0);
    for (int r = 0; r + 1 < height; ++r)
        point(width - 1, r);
    for (int c = width - 1; c > 0; --c)
        point(c, height - 1);
    for (int r = height - 1; r > 0; --r)
        point(0, r);
}
inline std::size_t loopLength(int width, int height)
{
    return 2 * std::size_t(width - 1) + 2 * std::size_t(height - 1);
}

// The full grid: vertices row-major, triangles (topLeft, topRight,
// bottomLeft) and (topRight, bottomRight, bottomLeft) per cell in row-major
// order, as the grid writers make them.
Surface gridSurface(const HeightField &field, const ModelFrame &frame);
// An adaptive mesh of field (vertices at samples, in column, row, height
// units) moved into the frame. Throws std::logic_error when a vertex is not
// a sample or, for a map without holes, the mesh does not cover the map's
// rectangle edge to edge. A map with holes leaves the loop empty.
Surface placedSurface(const TriangleMesh &samples, const HeightField &field,
                      const ModelFrame &frame);

// The bottom's z: frame.base below 0, or below the lowest sample when a
// float map goes under 0. Throws std::invalid_argument for a map with
// samples that are not finite.
float bottomLevel(const HeightField &field, const ModelFrame &frame);
// The bottom's centre vertex, strictly inside its rectangle.
MeshVertex bottomCentre(const HeightField &field, const ModelFrame &frame, float bottom);

// Appends the bottom twins of the loop's vertices, then centre, then the
// walls (two triangles per loop edge) and the bottom fan (one per edge).
void closeSurface(TriangleMesh &mesh, const std::vector<std::uint32_t> &loop, float bottom,
                  MeshVertex centre);

// The walls and bottom of the full grid's solid on their own: vertices are
// the boundary samples in loop order, their bottom twins, the centre; the
// triangles are those closeSurface adds, over these vertices.
TriangleMesh gridClosure(const HeightField &field, const ModelFrame &frame);

// A triangle in sample order (counter-clockwise from +z with rows at y = r)
// as the frame must write it to face up: turned over when it mirrors.
inline MeshTriangle facingUp(MeshTriangle t, const ModelFrame &frame)
{
    return frame.northUp ? MeshTriangle{t.a, t.c, t.b} : t;
}

// Some sample of the map has no height: its solid's walls follow the
// valid cells' outline (outlineClosure.h), not the rectangle's.
inline bool missesSamples(const HeightField &field)
{
    return field.hasHoles() && std::find(field.validity.begin(), field.validity.end(),
                                         std::uint8_t(0)) != field.validity.end();
}

// Throws std::invalid_argument for a map narrower than 2 samples either way.
void requireSolidSize(const HeightField &field);
// The closed solid of top: over its loop, or along its outline when the
// map misses samples. Throws std::invalid_argument for a map narrower
// than 2 samples either way.
TriangleMesh solidOf(Surface top, const HeightField &field, const ModelFrame &frame);
// Triangles a solid adds to a top with this loop.
inline std::size_t closureTriangles(std::size_t loop) { return 3 * loop; }
// Triangles of the solid over an adaptive top in sample positions (as
// placedSurface takes it): the top's, and the closure's over its border
// (or its outline, for a top with holes).
std::size_t solidTriangles(const TriangleMesh &samples);
