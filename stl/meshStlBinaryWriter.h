// Binary STL of an indexed mesh, as the grid binary STL writer lays it out:
// an 80-byte header of 'a', the facet count, then 50 bytes per facet (unit
// normal of the float corners, the three corners, attribute 0),
// little-endian.
#pragma once

#include "output/byteSink.h"
#include "output/exportEvents.h"
#include "trimesh/triangleMesh.h"

#include <functional>
#include <string>

// Throws, before writing, std::invalid_argument for a triangle that names a
// missing vertex and std::runtime_error for more facets than 32 bits count.
void writeMeshStlBinary(const TriangleMesh &mesh, ByteSink &sink,
                        const std::function<void(double)> &progress = {});
// Writes path atomically; a mesh refused as above creates nothing.
void writeMeshStlBinaryFile(const TriangleMesh &mesh, const std::string &path,
                            const ExportEvents &events = {});
