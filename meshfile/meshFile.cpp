#include "meshfile/meshFile.h"

#include "meshfile/formatWriters.h"
#include "holes/noDataSamples.h"
#include "holes/validCells.h"
#include "solid/solidBuilder.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

std::string_view suffixOf(ExportFormat format) { return formatOf(format).suffix; }

const char *doneTextOf(ExportFormat format) { return formatOf(format).doneText.data(); }

bool needsModel(ExportFormat format, const SolidOptions &solid)
{
    // A GLB reads north-up as it is.
    return formatOf(format).millimetres || solid.shaped() ||
           (solid.northUp && format != ExportFormat::Glb);
}

ModelRequest modelRequestOf(const SolidOptions &solid, const MeshedMap *meshed)
{
    ModelRequest request;
    request.size = {solid.size, solid.height, solid.base, solid.northUp || solid.shaped()};
    request.solid = solid.solid;
    if (meshed)
        request.top = &meshed->mesh;
    return request;
}

std::string fileSummary(const MeshedMap &meshed, const SolidOptions &solid)
{
    return meshSummary(meshed,
                       solid.solid ? solidTriangles(meshed.mesh) : meshed.mesh.triangles.size());
}

bool hasSurface(const HeightField &map) { return map.width >= 2 && map.height >= 2; }

MeshOptions boundInHeightUnits(const HeightField &map, const MeshOptions &mesh,
                               const SolidOptions &solid)
{
    MeshOptions converted = mesh;
    if (mesh.maxError && mesh.maxError->millimetres)
        converted.maxError =
            ErrorBound{checkedFrame(map, modelRequestOf(solid)).heightUnits(mesh.maxError->value)};
    return converted;
}

void writeExportFile(const MeshFileRequest &request, HeightField map, const MeshedMap *meshed,
                     const std::string &path, const ExportEvents &events, GridTables &tables)
{
    settleNoData(map);
    const FormatWriters &writers = writersOf(request.format);
    if (needsModel(request.format, request.solid))
        writers.model(map, modelRequestOf(request.solid, meshed), request.source, path, events);
    else if (meshed)
        writers.mesh(*meshed, request.source, path, events);
    else if (map.hasHoles())
        // The streamed grid writers take every sample; the valid cells go
        // through the indexed-mesh writers, which write only what they use.
        writers.mesh({validCellSurface(map), 0, greyScaleOf(map)}, request.source, path, events);
    else
        writers.grid(tables, std::move(map), request.source, path, events);
}

std::string exportMeshFile(const MeshFileRequest &request, HeightField map, const std::string &path,
                           const ExportEvents &events, GridTables &tables,
                           const std::function<void(double)> &meshProgress)
{
    settleNoData(map);
    if (needsModel(request.format, request.solid))
        checkedFrame(map, modelRequestOf(request.solid));
    std::optional<MeshedMap> meshed;
    if (request.mesh.kind == MeshKind::Adaptive && hasSurface(map))
        meshed =
            meshForExport(map, boundInHeightUnits(map, request.mesh, request.solid), meshProgress);
    writeExportFile(request, std::move(map), meshed ? &*meshed : nullptr, path, events, tables);
    return meshed ? fileSummary(*meshed, request.solid) : std::string();
}
