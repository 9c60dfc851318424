/*
 * Refuses a mesh at the first triangle corner that is not below the vertex count, which lets the
 * writers index the vertices directly.
 */
#include "meshWalk.h"

#include <stdexcept>
#include <string>

void checkMeshIndices(const TriangleMesh &mesh)
{
    // Without vertices every triangle fails; a mesh without triangles passes.
    const std::size_t vertices = mesh.vertices.size();
    for (std::size_t i = 0; i < mesh.triangles.size(); ++i) {
        const MeshTriangle &t = mesh.triangles[i];
        for (const std::uint32_t corner : {t.a, t.b, t.c})
            if (corner >= vertices)
                throw std::invalid_argument("triangle " + std::to_string(i) +
                                            " of the mesh names vertex " + std::to_string(corner) +
                                            ", but the mesh has " + std::to_string(vertices) +
                                            " vertices");
    }
}
