// The adaptive side of a mesh file: a map meshed once within the bound or
// budget the options ask for, then written in each format.
#pragma once

#include "geotag/geoTags.h"
#include "heightfield/heightField.h"
#include "heightfield/heightGrey.h"
#include "meshfile/exportRequest.h"
#include "output/exportEvents.h"
#include "trimesh/triangleMesh.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct MeshedMap {
    TriangleMesh mesh;
    double maxError = 0;           // the bound the mesh meets, in height units
    GreyScale grey;                // the map's grey of a height, for coloured formats
    std::vector<GeoTag> geoTags{}; // the map's georeference, for the files' metadata
};

// Meshes map (at least 2 x 2) within the error bound, the triangle budget or both,
// the stricter winning. Throws std::runtime_error when the budget is not met.
MeshedMap meshForExport(const HeightField &map, const MeshOptions &options,
                        const std::function<void(double)> &progress);

// The bound options ask for (a percentage taken of map's height range), in
// height units; the default 1 when none is given.
double boundInUnits(const HeightField &map, const MeshOptions &options);

// Writes the mesh to path atomically in format; source names the input in
// the formats that record it.
void writeMeshFile(ExportFormat format, const MeshedMap &meshed, const std::string &source,
                   const std::string &path, const ExportEvents &events);

// "812,314": a count as the Done lines write it.
std::string withThousands(std::uint64_t number);

// " (812,314 triangles, max error 1)": what the line after each file gains,
// triangles being the file's own count.
std::string meshSummary(const MeshedMap &meshed, std::size_t triangles);
