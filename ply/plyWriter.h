// PLY, binary little-endian: a header with comment lines naming the program
// and the source file, one vertex record per vertex (float x, y, z and
// uchar red, green, blue: the grey of its height, see heightGrey.h), then
// one face record per triangle (uchar 3 and three uint vertex indices).
// Positions are written in the mesh's own axes; the grid's are (column,
// row, height) as in the other grid formats, triangles counter-clockwise
// seen from +z.
#pragma once

#include "geotag/geoTags.h"
#include "heightfield/heightField.h"
#include "heightfield/heightGrey.h"
#include "output/byteSink.h"
#include "output/exportEvents.h"
#include "trimesh/triangleMesh.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// source is the name put in the header comment; control characters in it
// are written as '?', so the header stays one line per entry. A
// georeference (the field's, or geoTags for a mesh) follows it as one
// "comment NAME VALUE" line per tag (geoTags.h).

// The full grid, streamed from the field: every pixel once, two triangles
// per grid cell as the other grid writers have them. Throws
// std::runtime_error when the pixels do not fit 32-bit indices.
void writePly(const HeightField &field, std::string_view source, ByteSink &sink,
              const std::function<void(double)> &progress = {});
// An indexed mesh; each vertex's colour is grey(z). Throws
// std::invalid_argument for a triangle naming a vertex the mesh lacks.
void writePly(const TriangleMesh &mesh, const GreyScale &grey, std::string_view source,
              ByteSink &sink, const std::function<void(double)> &progress = {},
              const std::vector<GeoTag> &geoTags = {});

// The same into path atomically (atomicFile.h); refused before anything is
// created when the writer would throw.
void writePlyFile(const HeightField &field, std::string_view source, const std::string &path,
                  const ExportEvents &events = {});
void writePlyFile(const TriangleMesh &mesh, const GreyScale &grey, std::string_view source,
                  const std::string &path, const ExportEvents &events = {},
                  const std::vector<GeoTag> &geoTags = {});
