// An indexed triangle mesh (the adaptive mesher's) as the viewer draws it:
// its vertices as grid points, placed and coloured exactly as the grid
// conversion places and colours those pixels, with area-weighted normals.
#pragma once

#include "heightfield/heightField.h"
#include "surface/gridNormals.h"
#include "surface/gridPoints.h"
#include "trimesh/triangleMesh.h"

#include <cstddef>
#include <vector>

struct IndexedSurface {
    int width = 0; // of the map it covers
    int height = 0;
    TriangleMesh mesh;             // as the mesher made it, in (column, row, height) units
    std::vector<GridPoint> points; // one per mesh vertex, in the viewer's axes
    GridNormalTable normals;       // one per mesh vertex, for the viewer's lighting

    std::size_t vertexCount() const { return points.size(); }
    std::size_t triangleCount() const { return mesh.triangles.size(); }
    bool empty() const { return mesh.triangles.empty(); }
};

// heightPosition is the height-factor position P of buildGridPoints. Every
// vertex must be a sample of map and every index a vertex: otherwise
// std::invalid_argument, as the GPU would read outside the buffers.
IndexedSurface buildIndexedSurface(const HeightField &map, TriangleMesh mesh, int heightPosition);
