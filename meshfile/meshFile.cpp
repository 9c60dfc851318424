/*
 * Picks the path one export takes (model, indexed mesh or streamed grid) and keeps the steps
 * around it in order. exportMeshFile is the full sequence: samples settled, frame and options
 * checked, the map meshed when adaptive, then writeExportFile, which adds the .prj last.
 * streamAdaptiveFile is the one-pass alternative for requests streamsWhileMeshing accepts; it
 * expects a settled map and a bound already in height units. Both run their option checks before
 * the writer is called.
 */
#include "meshfile/meshFile.h"

#include "holes/noDataSamples.h"
#include "holes/validCells.h"
#include "meshfile/formatWriters.h"
#include "meshfile/geoOutputs.h"
#include "meshfile/streamedStl.h"
#include "solid/solidBuilder.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

std::string_view suffixOf(ExportFormat format) { return formatOf(format).suffix; }

const char *doneTextOf(ExportFormat format) { return formatOf(format).doneText.data(); }

// One reason is enough: a format in millimetres, a shaped solid, or north-up alone. A GLB that is
// only north-up therefore stays with the plain writers, while an STL with the same options becomes
// a model.
bool needsModel(ExportFormat format, const SolidOptions &solid)
{
    // A GLB reads north-up as it is.
    return formatOf(format).millimetres || solid.shaped() ||
           (solid.northUp && format != ExportFormat::Glb);
}

ModelRequest modelRequestOf(const SolidOptions &solid, const MeshedMap *meshed)
{
    ModelRequest request;
    // Filled by position, so the order must follow the struct's declaration. The fourth value is
    // also on for a shaped solid that did not ask for north-up.
    request.size = {
        solid.size,      solid.height,     solid.base,         solid.northUp || solid.shaped(),
        solid.trueScale, solid.printScale, solid.zExaggeration};
    request.solid = solid.solid;
    // The request points at the mesh and does not own it, so meshed must outlive the request.
    if (meshed)
        request.top = &meshed->mesh;
    return request;
}

std::string fileSummary(const MeshedMap &meshed, const SolidOptions &solid)
{
    return meshSummary(meshed,
                       solid.solid ? solidTriangles(meshed.mesh) : meshed.mesh.triangles.size());
}

std::optional<std::uint64_t> fileTriangles(const HeightField &map, const MeshedMap *meshed,
                                           const SolidOptions &solid)
{
    if (meshed)
        return solid.solid ? solidTriangles(meshed->mesh) : meshed->mesh.triangles.size();
    // Guards the subtractions below: a single row or column has no cell and so no triangle.
    if (!hasSurface(map))
        return 0;
    // Widened before doubling so a very large map cannot overflow. A full 4 x 3 map has 6 cells,
    // so 12 triangles on top; its outline has 2 * 3 + 2 * 2 = 10 edges to close.
    const std::uint64_t top = 2 * std::uint64_t(validCellCount(map));
    if (!solid.solid)
        return top;
    if (map.hasHoles())
        return std::nullopt;
    return top + closureTriangles(2 * std::size_t(map.width - 1) + 2 * std::size_t(map.height - 1));
}

bool hasSurface(const HeightField &map) { return map.width >= 2 && map.height >= 2; }

MeshOptions boundInHeightUnits(const HeightField &map, const MeshOptions &mesh,
                               const SolidOptions &solid)
{
    MeshOptions converted = mesh;
    // Only a millimetre bound needs the frame, so other requests pass unchanged and cannot fail
    // here. The conversion has to come before meshing, because boundOf in meshedMap.cpp looks at
    // the percent flag alone.
    if (mesh.maxError && mesh.maxError->millimetres)
        converted.maxError =
            ErrorBound{checkedFrame(map, modelRequestOf(solid)).heightUnits(mesh.maxError->value)};
    return converted;
}

void writeExportFile(const MeshFileRequest &request, HeightField map, const MeshedMap *meshed,
                     const std::string &path, const ExportEvents &events, GridTables &tables)
{
    // exportMeshFile has done this already, but the function can be called directly too, and the
    // hole tests below read the settled map.
    settleNoData(map);
    checkGeoOptions(map, request.solid, request.format);
    // Copied now because the grid branch moves map away before the .prj is written.
    const std::optional<GeoReference> geo =
        wantsPrj(request.format, request.solid) ? map.geo : std::nullopt;
    // An STL named "hill.prj" maps to itself, and the .prj written afterwards would overwrite the
    // mesh.
    if (geo && prjPathOf(path) == path)
        throw std::invalid_argument("the .prj would replace the STL itself (" + path +
                                    "): give the STL another name");
    const FormatWriters &writers = writersOf(request.format);
    // Asked first, since an adaptive mesh for a solid or sized file must reach the model writer as
    // its top and not be written as a bare surface.
    if (needsModel(request.format, request.solid))
        writers.model(map, modelRequestOf(request.solid, meshed), request.source, path, events);
    else if (meshed)
        writers.mesh(*meshed, request.source, path, events);
    else if (map.hasHoles()) {
        // The streamed grid writers take every sample; the valid cells go
        // through the indexed-mesh writers, which write only what they use.
        MeshedMap cells{validCellSurface(map), 0, greyScaleOf(map)};
        // The mesh writers receive this struct and not the map, so the georeference has to travel
        // in it.
        if (map.geo)
            cells.geoTags = geoTags(*map.geo);
        writers.mesh(cells, request.source, path, events);
    } else
        writers.grid(tables, std::move(map), request.source, path, events);
    // Comes last, so a mesh that fails to write leaves no new .prj behind.
    if (geo)
        writePrjFile(*geo, path);
}

// Looks at the options alone; whether the map has a surface is for the caller to test.
bool streamsWhileMeshing(ExportFormat format, const MeshOptions &mesh, const SolidOptions &solid)
{
    return format == ExportFormat::StlBinary && mesh.kind == MeshKind::Adaptive &&
           mesh.maxTriangles == 0 && !needsModel(format, solid);
}

StreamedFile streamAdaptiveFile(const MeshFileRequest &request, const HeightField &map,
                                const std::string &path, const ExportEvents &events,
                                const std::function<void(double)> &meshProgress)
{
    checkGeoOptions(map, request.solid, request.format);
    const std::optional<GeoReference> geo =
        wantsPrj(request.format, request.solid) ? map.geo : std::nullopt;
    if (geo && prjPathOf(path) == path)
        throw std::invalid_argument("the .prj would replace the STL itself (" + path +
                                    "): give the STL another name");
    // meshForExport finds this out from an empty mesh, but here the file would already be under
    // way by then.
    if (map.hasHoles() && validCellCount(map) == 0)
        throw std::invalid_argument("no cell of it has a height at all four corners, so it has "
                                    "no surface to mesh");
    AdaptiveOptions adaptive;
    adaptive.threads = request.mesh.threads;
    adaptive.maxError = boundInUnits(map, request.mesh);
    // Meshing and writing are one pass: the progress is the meshing's.
    adaptive.progress = [&](double done) {
        if (meshProgress)
            meshProgress(done);
        if (events.progress)
            events.progress(done);
    };
    StreamedFile file;
    file.maxError = adaptive.maxError;
    // The progress callback is left out because adaptive.progress above already forwards it.
    file.triangles = writeStreamedStlBinaryFile(map, adaptive, path, {events.created, {}});
    if (geo)
        writePrjFile(*geo, path);
    return file;
}

std::string exportMeshFile(const MeshFileRequest &request, HeightField map, const std::string &path,
                           const ExportEvents &events, GridTables &tables,
                           const std::function<void(double)> &meshProgress)
{
    settleNoData(map);
    // The frame itself is dropped; the call is made for its exception, so an impossible model is
    // refused before the long meshing starts.
    if (needsModel(request.format, request.solid))
        checkedFrame(map, modelRequestOf(request.solid));
    checkGeoOptions(map, request.solid, request.format);
    std::optional<MeshedMap> meshed;
    if (request.mesh.kind == MeshKind::Adaptive && hasSurface(map))
        meshed =
            meshForExport(map, boundInHeightUnits(map, request.mesh, request.solid), meshProgress);
    // map is given up here, but meshed stays alive in this function, so the pointer holds during
    // writing and the summary can still read the mesh.
    writeExportFile(request, std::move(map), meshed ? &*meshed : nullptr, path, events, tables);
    return meshed ? fileSummary(*meshed, request.solid) : std::string();
}
