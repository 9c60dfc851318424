// Wavefront OBJ of an indexed mesh: one "v x y z" line per vertex, each
// vertex once, then one "f a b c" line per triangle with 1-based numbers,
// CR LF after each line, as the grid OBJ writer lays them out.
#pragma once

#include "output/byteSink.h"
#include "output/exportEvents.h"
#include "trimesh/triangleMesh.h"

#include <functional>
#include <string>

// Throws std::invalid_argument, before writing, for a triangle that names
// a missing vertex.
void writeMeshObj(const TriangleMesh &mesh, ByteSink &sink,
                  const std::function<void(double)> &progress = {});
// Writes path atomically (see atomicFile.h); a bad mesh creates nothing.
void writeMeshObjFile(const TriangleMesh &mesh, const std::string &path,
                      const ExportEvents &events = {});
