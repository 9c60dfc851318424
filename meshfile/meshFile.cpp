#include "meshFile.h"

#include "glbWriter.h"
#include "objWriter.h"
#include "outputPath.h"
#include "plyWriter.h"
#include "sharpEdges.h"
#include "solidBuilder.h"
#include "stlAsciiWriter.h"
#include "stlBinaryWriter.h"
#include "threeMfWriter.h"

#include <optional>
#include <utility>

namespace {

ModelFormat modelFormatOf(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Obj: return ModelFormat::Obj;
    case ExportFormat::StlAscii: return ModelFormat::StlAscii;
    case ExportFormat::StlBinary: return ModelFormat::StlBinary;
    case ExportFormat::ThreeMf:
    case ExportFormat::Ply:
    case ExportFormat::Glb: break;
    }
    return ModelFormat::ThreeMf;
}

// A sized or closed model as PLY or GLB: the model's mesh, each vertex the
// grey of the height it stands for; GLB in metres.
void writeColouredModel(ExportFormat format, const HeightField &map, const ModelRequest &request,
                        const std::string &source, const std::string &path,
                        const ExportEvents &events)
{
    // glTF's axes already put the picture's top row away from the viewer
    // (see glbWriter.h): the GLB keeps rows at y = r.
    ModelRequest own = request;
    own.size.northUp = format == ExportFormat::Ply && request.size.northUp;
    const ModelFrame frame = checkedFrame(map, own);
    TriangleMesh mesh = buildModel(map, own);
    // z = (h - zOrigin) * zScale, so the grey of z is the grey of h.
    const GreyScale heights = greyScaleOf(map);
    const GreyScale grey = frame.zScale > 0
                               ? GreyScale{(heights.offset - frame.zOrigin) * frame.zScale,
                                           heights.perUnit / frame.zScale}
                               : heights;
    if (format == ExportFormat::Ply)
        writePlyFile(mesh, grey, source, path, events);
    else
        writeGlbFile(request.solid ? withSharpEdges(std::move(mesh)) : std::move(mesh), grey,
                     {frame.millimetres ? 0.001 : 1.0, source}, path, events);
}

} // namespace

std::string_view suffixOf(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Obj: return kObjSuffix;
    case ExportFormat::StlAscii: return kStlAsciiSuffix;
    case ExportFormat::StlBinary: return kStlBinarySuffix;
    case ExportFormat::ThreeMf: return kThreeMfSuffix;
    case ExportFormat::Ply: return kPlySuffix;
    case ExportFormat::Glb: return kGlbSuffix;
    }
    return {};
}

const char *doneTextOf(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Obj: return "Done...Save OBJ in ";
    case ExportFormat::StlAscii: return "Done...Save STL (ASCII) in ";
    case ExportFormat::StlBinary: return "Done...Save STL (Binary) in ";
    case ExportFormat::ThreeMf: return "Done...Save 3MF in ";
    case ExportFormat::Ply: return "Done...Save PLY in ";
    case ExportFormat::Glb: return "Done...Save GLB in ";
    }
    return "";
}

bool needsModel(ExportFormat format, const SolidOptions &solid)
{
    // A GLB reads north-up as it is.
    return format == ExportFormat::ThreeMf || solid.shaped() ||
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
    const ExportFormat format = request.format;
    const std::string &source = request.source;
    if (needsModel(format, request.solid)) {
        const ModelRequest model = modelRequestOf(request.solid, meshed);
        if (format == ExportFormat::Ply || format == ExportFormat::Glb)
            writeColouredModel(format, map, model, source, path, events);
        else
            writeModelFile(modelFormatOf(format), map, model, path, events);
    } else if (meshed)
        writeMeshFile(format, *meshed, source, path, events);
    else
        switch (format) {
        case ExportFormat::Obj: writeObjFile(map, path, events); break;
        case ExportFormat::StlAscii: writeStlAsciiFile(tables, std::move(map), path, events); break;
        case ExportFormat::StlBinary:
            writeStlBinaryFile(tables, std::move(map), path, events);
            break;
        case ExportFormat::Ply: writePlyFile(map, source, path, events); break;
        case ExportFormat::Glb: writeGlbFile(map, {1, source}, path, events); break;
        case ExportFormat::ThreeMf: break;
        }
}

std::string exportMeshFile(const MeshFileRequest &request, HeightField map, const std::string &path,
                           const ExportEvents &events, GridTables &tables,
                           const std::function<void(double)> &meshProgress)
{
    if (needsModel(request.format, request.solid))
        checkedFrame(map, modelRequestOf(request.solid));
    std::optional<MeshedMap> meshed;
    if (request.mesh.kind == MeshKind::Adaptive && hasSurface(map))
        meshed =
            meshForExport(map, boundInHeightUnits(map, request.mesh, request.solid), meshProgress);
    writeExportFile(request, std::move(map), meshed ? &*meshed : nullptr, path, events, tables);
    return meshed ? fileSummary(*meshed, request.solid) : std::string();
}
