// Per-vertex normals of an indexed mesh: at each vertex the sum of the
// cross products of its triangles (each facet's normal weighted by twice
// its area), made unit. The one routine the viewer's shading and the GLB's
// NORMAL take, in the mesh's own (x, y, z) axes.
#pragma once

#include "trimesh/triangleMesh.h"

#include <vector>

struct UnitNormal {
    float x, y, z;
};

// The cross products come from double differences of the corners, rounded
// to float and summed in float in triangle order, so the values do not
// depend on anything but the mesh. A vertex whose sum is 0 (in no triangle,
// or in triangles that cancel) gets +z. Throws std::invalid_argument for a
// triangle naming a vertex the mesh lacks.
std::vector<UnitNormal> areaWeightedNormals(const std::vector<MeshVertex> &vertices,
                                            const std::vector<MeshTriangle> &triangles);
inline std::vector<UnitNormal> areaWeightedNormals(const TriangleMesh &mesh)
{
    return areaWeightedNormals(mesh.vertices, mesh.triangles);
}
