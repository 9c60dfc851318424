// The binary STL records the streamed grid solid writes: the same header,
// normals and layout as the indexed-mesh and grid binary STL writers.
#pragma once

#include "trimesh/triangleMesh.h"

#include <cstdint>

// The binary STL header: 80 bytes of 'a' and the facet count, or a
// std::runtime_error when facets does not fit 32 bits.
void stlBinaryHeader(char header[84], std::uint64_t facets);
// One 50-byte binary STL record: normal by the right-hand rule, corners, 0.
void stlBinaryRecord(char *out, const MeshVertex &a, const MeshVertex &b, const MeshVertex &c);
