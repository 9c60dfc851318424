// ASCII STL of an indexed mesh, laid out as the grid ASCII STL writer does:
// "solid name", an empty line, seven lines per facet, an empty line,
// "endsolid name"; CR LF after each line. Each facet carries the unit
// normal of its float corners.
#pragma once

#include "output/byteSink.h"
#include "output/exportEvents.h"
#include "trimesh/triangleMesh.h"

#include <functional>
#include <string>
#include <string_view>

// Throws std::invalid_argument, before writing, for a triangle that names
// a missing vertex.
void writeMeshStlAscii(const TriangleMesh &mesh, std::string_view name, ByteSink &sink,
                       const std::function<void(double)> &progress = {});
// Writes path atomically with path as the solid's name; a bad mesh creates
// nothing.
void writeMeshStlAsciiFile(const TriangleMesh &mesh, const std::string &path,
                           const ExportEvents &events = {});
