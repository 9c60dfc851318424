// glTF 2.0 binary (GLB): one mesh of one primitive of indexed triangles with
// POSITION (with its bounds), NORMAL (unit, per vertex, the area-weighted
// facet normals) and COLOR_0 (normalised RGBA bytes: the linear light of the
// grey of the height, see heightGrey.h, since glTF colours are linear),
// indices as uint32, one buffer in the binary chunk.
//
// glTF is Y-up in metres, so a vertex (x, y, z) of the mesh's (column, row,
// height) axes becomes (x, z, y) times the scale: height up, columns along
// +X, rows along +Z, and the picture reads the right way round from above.
// That swap mirrors, so each triangle's winding is reversed to stay
// counter-clockwise seen from above. The file streams: nothing holds it
// whole in memory.
#pragma once

#include "geotag/geoTags.h"
#include "heightfield/heightField.h"
#include "heightfield/heightGrey.h"
#include "output/byteSink.h"
#include "output/exportEvents.h"
#include "trimesh/triangleMesh.h"

#include <functional>
#include <string>
#include <vector>

struct GlbOptions {
    // Metres per mesh unit: 1 writes pixel units as metres, 0.001 writes a
    // model in millimetres at its size. Finite and > 0.
    double scale = 1;
    // The mesh's name in the file, e.g. the source file's name.
    std::string name;
    // Threads making the full grid's bytes, 0 = two (they outrun the disk); the
    // bytes are the same for any count.
    int threads = 0;
    // The map's georeference for the asset's extras (glbLayout.h); none = none.
    std::vector<GeoTag> geoTags{};
};

// The full grid, streamed from the field. Throws std::invalid_argument for
// a bad scale, std::runtime_error for an empty map or one past 4 GiB of GLB.
void writeGlb(const HeightField &field, const GlbOptions &options, ByteSink &sink,
              const std::function<void(double)> &progress = {});
// An indexed mesh; each vertex's colour is grey(z). Holds one float normal
// per vertex besides the mesh. Throws std::invalid_argument also for a
// triangle naming a vertex the mesh lacks.
void writeGlb(const TriangleMesh &mesh, const GreyScale &grey, const GlbOptions &options,
              ByteSink &sink, const std::function<void(double)> &progress = {});

// The same into path atomically (atomicFile.h); refused before anything is
// created when the counts or options are refused.
void writeGlbFile(const HeightField &field, const GlbOptions &options, const std::string &path,
                  const ExportEvents &events = {});
void writeGlbFile(const TriangleMesh &mesh, const GreyScale &grey, const GlbOptions &options,
                  const std::string &path, const ExportEvents &events = {});
