// Writers for an indexed TriangleMesh (adaptive tops, solids, scaled
// models) in the three formats of the grid writers, with the same layouts:
// binary STL with an 80-byte header of 'a', ASCII STL and OBJ with CR LF.
// Coordinates are written as the shortest decimal that reads back as the
// vertex's float.
#pragma once

#include "byteSink.h"
#include "triangleMesh.h"

#include <functional>
#include <string_view>

// Throws std::runtime_error when the facet count does not fit 32 bits.
void writeMeshStlBinary(const TriangleMesh &mesh, ByteSink &sink,
                        const std::function<void(double)> &progress = {});
void writeMeshStlAscii(const TriangleMesh &mesh, std::string_view name, ByteSink &sink,
                       const std::function<void(double)> &progress = {});
void writeMeshObj(const TriangleMesh &mesh, ByteSink &sink,
                  const std::function<void(double)> &progress = {});

// The binary STL header: 80 bytes of 'a' and the facet count, or a
// std::runtime_error when facets does not fit 32 bits.
void stlBinaryHeader(char header[84], std::uint64_t facets);
// One 50-byte binary STL record: normal by the right-hand rule, corners, 0.
void stlBinaryRecord(char *out, const MeshVertex &a, const MeshVertex &b, const MeshVertex &c);
