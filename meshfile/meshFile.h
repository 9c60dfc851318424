// One mesh file as vardelo-export and the program's Export Mesh dialog write
// it: the plain grid through the streaming grid writers, an adaptive mesh
// through the indexed-mesh writers, a sized or closed model (and every 3MF)
// through the model exporter.
#pragma once

#include "heightfield/heightField.h"
#include "meshfile/exportRequest.h"
#include "meshfile/meshedMap.h"
#include "output/exportEvents.h"
#include "solid/modelExport.h"
#include "stl/gridTables.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The file name suffix of a format (outputPath.h) and the line that reports
// a written file, followed by its path.
std::string_view suffixOf(ExportFormat format);
const char *doneTextOf(ExportFormat format);

// Sized, closed and 3MF files are models; plain pixel-unit surfaces keep the
// grid writers and their bytes.
bool needsModel(ExportFormat format, const SolidOptions &solid);
// The model exporter's request; meshed, when given, is the adaptive top.
ModelRequest modelRequestOf(const SolidOptions &solid, const MeshedMap *meshed = nullptr);
// A map has a surface to mesh adaptively from 2 x 2 samples on.
bool hasSurface(const HeightField &map);
// The mesh options with a bound in millimetres turned into height units of
// map in the model solid asks for. Throws std::invalid_argument when that
// model cannot be made.
MeshOptions boundInHeightUnits(const HeightField &map, const MeshOptions &mesh,
                               const SolidOptions &solid);

// meshSummary of the file written with solid's options: a solid counts its
// walls and bottom too.
std::string fileSummary(const MeshedMap &meshed, const SolidOptions &solid);
// The triangles of the file written with solid's options: the adaptive
// mesh's when meshed is given, else the grid's. Empty for a closed grid
// of a map with holes, whose outline is only found while writing.
std::optional<std::uint64_t> fileTriangles(const HeightField &map, const MeshedMap *meshed,
                                           const SolidOptions &solid);

// Writes path atomically: a model when one is asked for, else the adaptive
// mesh when given, else the grid of map; a grid with samples without a
// height (settleNoData) leaves out every cell with a missing corner; then the
// .prj an STL asks for (geoOutputs.h). The STL grid writers keep map in
// tables, so a caller passes its last use of it.
void writeExportFile(const MeshFileRequest &request, HeightField map, const MeshedMap *meshed,
                     const std::string &path, const ExportEvents &events, GridTables &tables);

// Whether the adaptive file can be written while it is meshed, tile by
// tile, never holding the whole mesh: a plain binary STL within a bound
// alone (a budget is searched for over whole meshes).
bool streamsWhileMeshing(ExportFormat format, const MeshOptions &mesh, const SolidOptions &solid);
// What a streamed file holds.
struct StreamedFile {
    std::uint64_t triangles = 0;
    double maxError = 0; // in height units
};
// Meshes map (hasSurface) within mesh's bound, in height units
// (boundInHeightUnits), and writes path atomically as it goes, then the
// .prj asked for; the bytes are those writeExportFile gives for the mesh
// meshForExport makes. Throws std::invalid_argument, before writing, for a
// map with holes and no valid cell; a failure leaves no file.
StreamedFile streamAdaptiveFile(const MeshFileRequest &request, const HeightField &map,
                                const std::string &path, const ExportEvents &events,
                                const std::function<void(double)> &meshProgress = {});

// The whole of one file: the model checked, the map meshed when the request
// is adaptive (a map without a grid cell keeps the grid), the file written.
// Returns fileSummary's text for an adaptive mesh, else "". Throws what
// the steps throw; a failure leaves no file.
std::string exportMeshFile(const MeshFileRequest &request, HeightField map, const std::string &path,
                           const ExportEvents &events, GridTables &tables,
                           const std::function<void(double)> &meshProgress = {});
