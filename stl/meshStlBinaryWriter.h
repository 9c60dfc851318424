// Binary STL of an indexed mesh, as the grid binary STL writer lays it out:
// an 80-byte header of 'a', the facet count, then 50 bytes per facet (unit
// normal of the float corners, the three corners, attribute 0),
// little-endian.
#pragma once

#include "output/byteSink.h"
#include "output/exportEvents.h"
#include "output/meshWalk.h"
#include "trimesh/triangleMesh.h"

#include <cstring>
#include <functional>
#include <string>

constexpr std::size_t kStlRecordSize = 50;

// One facet's record at out: the unit normal of its corners
// (meshFacetNormal), the corners, attribute 0. The host is little-endian
// (checked where it is written).
inline void putStlRecord(char *out, const MeshVertex &p1, const MeshVertex &p2,
                         const MeshVertex &p3, const Normal &normal)
{
    static_assert(sizeof(Normal) == 12, "a normal copies as three floats");
    std::memcpy(out, &normal, 12);
    std::memcpy(out + 12, &p1, 12);
    std::memcpy(out + 24, &p2, 12);
    std::memcpy(out + 36, &p3, 12);
    out[48] = out[49] = 0;
}

// Throws, before writing, std::invalid_argument for a triangle that names a
// missing vertex and std::runtime_error for more facets than 32 bits count.
void writeMeshStlBinary(const TriangleMesh &mesh, ByteSink &sink,
                        const std::function<void(double)> &progress = {});
// Writes path atomically; a mesh refused as above creates nothing.
void writeMeshStlBinaryFile(const TriangleMesh &mesh, const std::string &path,
                            const ExportEvents &events = {});
