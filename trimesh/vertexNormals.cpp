/*
 * Computes shading normals in two passes over one array: the triangles add their cross products to
 * their corners, then each sum is scaled to length 1 in place. An empty vertex list gives an empty
 * result.
 */
#include "trimesh/vertexNormals.h"

#include <cmath>
#include <stdexcept>

std::vector<UnitNormal> areaWeightedNormals(const std::vector<MeshVertex> &vertices,
                                            const std::vector<MeshTriangle> &triangles)
{
    std::vector<UnitNormal> sums(vertices.size(), UnitNormal{0, 0, 0});
    const std::size_t n = vertices.size();
    for (const MeshTriangle &t : triangles) {
        // Checked before the indices are used, as the vertices are read unchecked below.
        if (t.a >= n || t.b >= n || t.c >= n)
            throw std::invalid_argument("a mesh triangle names a vertex the mesh does not have");
        const MeshVertex &a = vertices[t.a], &b = vertices[t.b], &c = vertices[t.c];
        const double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
        const double v[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
        // Corners (0,0,0), (2,0,0), (0,3,0) give (0, 0, 6), twice the area of 3, so larger facets
        // weigh more.
        const float cross[3] = {float(u[1] * v[2] - u[2] * v[1]), float(u[2] * v[0] - u[0] * v[2]),
                                float(u[0] * v[1] - u[1] * v[0])};
        for (const std::uint32_t i : {t.a, t.b, t.c})
            sums[i].x += cross[0], sums[i].y += cross[1], sums[i].z += cross[2];
    }
    for (UnitNormal &s : sums) {
        const double length = std::sqrt(double(s.x) * s.x + double(s.y) * s.y + double(s.z) * s.z);
        // Sums that overflowed or became NaN also take the fallback, so no non-finite normal
        // leaves here.
        if (length > 0 && std::isfinite(length))
            s = {float(s.x / length), float(s.y / length), float(s.z / length)};
        else
            s = {0, 0, 1};
    }
    return sums;
}
