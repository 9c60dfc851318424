// The check writers make before they take an indexed mesh: files count
// vertices with 32 bits, and a triangle naming a vertex the mesh lacks
// would make a file its readers reject.
#pragma once

#include "trimesh/triangleMesh.h"

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <string>

// Throws std::invalid_argument naming the first bad triangle and its vertex, or when the
// vertices do not fit 32-bit indices.
inline void checkMeshIndices(const TriangleMesh &mesh)
{
    const std::size_t count = mesh.vertices.size();
    if (count > std::numeric_limits<std::uint32_t>::max())
        throw std::invalid_argument("The mesh has " + std::to_string(count) +
                                    " vertices, more than 32-bit indices can name");
    for (std::size_t i = 0; i < mesh.triangles.size(); ++i) {
        const MeshTriangle &t = mesh.triangles[i];
        for (const std::uint32_t corner : {t.a, t.b, t.c})
            if (corner >= count)
                throw std::invalid_argument("Triangle " + std::to_string(i) +
                                            " of the mesh names vertex " + std::to_string(corner) +
                                            ", but the mesh has " + std::to_string(count) +
                                            " vertices");
    }
}
