#include "meshfile/formatWriters.h"

#include "gltf/glbWriter.h"
#include "gltf/sharpEdges.h"
#include "obj/meshObjWriter.h"
#include "obj/objWriter.h"
#include "output/atomicFile.h"
#include "ply/plyWriter.h"
#include "stl/meshStlAsciiWriter.h"
#include "stl/meshStlBinaryWriter.h"
#include "stl/stlAsciiWriter.h"
#include "stl/stlBinaryWriter.h"
#include "trimesh/meshIndices.h"

namespace {

// The grey a model's vertex gets: z = (h - zOrigin) * zScale, so the grey of
// z is the grey of h.
GreyScale modelGrey(const HeightField &map, const ModelFrame &frame)
{
    const GreyScale heights = greyScaleOf(map);
    return frame.zScale > 0 ? GreyScale{(heights.offset - frame.zOrigin) * frame.zScale,
                                        heights.perUnit / frame.zScale}
                            : heights;
}

template <ModelFormat format>
void writeModel(const HeightField &map, const ModelRequest &request, const std::string &,
                const std::string &path, const ExportEvents &events)
{
    writeModelFile(format, map, request, path, events);
}

// OBJ has no metadata: a georeference goes in comment lines before the
// vertices, and other maps keep their bytes.
void writeTaggedObj(const std::vector<GeoTag> &tags, const std::string &path,
                    const ExportEvents &events, const std::function<void(ByteSink &)> &body)
{
    const std::string comments = tagLines(tags, "# ", "\r\n");
    writeFileAtomically(path, events.created, [&](ByteSink &sink) {
        sink.write(comments.data(), comments.size());
        body(sink);
    });
}

void writeObjGrid(GridTables &, HeightField map, const std::string &, const std::string &path,
                  const ExportEvents &events)
{
    if (!map.geo)
        return writeObjFile(map, path, events);
    writeTaggedObj(geoTags(*map.geo), path, events,
                   [&](ByteSink &sink) { writeObj(map, sink, events.progress); });
}

void writeObjMesh(const MeshedMap &meshed, const std::string &, const std::string &path,
                  const ExportEvents &events)
{
    if (meshed.geoTags.empty())
        return writeMeshObjFile(meshed.mesh, path, events);
    checkMeshIndices(meshed.mesh); // a bad mesh creates no file
    writeTaggedObj(meshed.geoTags, path, events,
                   [&](ByteSink &sink) { writeMeshObj(meshed.mesh, sink, events.progress); });
}

void writeStlAsciiGrid(GridTables &tables, HeightField map, const std::string &,
                       const std::string &path, const ExportEvents &events)
{
    writeStlAsciiFile(tables, std::move(map), path, events);
}

void writeStlAsciiMesh(const MeshedMap &meshed, const std::string &, const std::string &path,
                       const ExportEvents &events)
{
    writeMeshStlAsciiFile(meshed.mesh, path, events);
}

void writeStlBinaryGrid(GridTables &tables, HeightField map, const std::string &,
                        const std::string &path, const ExportEvents &events)
{
    writeStlBinaryFile(tables, std::move(map), path, events);
}

void writeStlBinaryMesh(const MeshedMap &meshed, const std::string &, const std::string &path,
                        const ExportEvents &events)
{
    writeMeshStlBinaryFile(meshed.mesh, path, events);
}

void writePlyGrid(GridTables &, HeightField map, const std::string &source, const std::string &path,
                  const ExportEvents &events)
{
    writePlyFile(map, source, path, events);
}

void writePlyMesh(const MeshedMap &meshed, const std::string &source, const std::string &path,
                  const ExportEvents &events)
{
    writePlyFile(meshed.mesh, meshed.grey, source, path, events, meshed.geoTags);
}

// A sized or closed model as PLY: the model's mesh, each vertex the grey of
// the height it stands for.
void writePlyModel(const HeightField &map, const ModelRequest &request, const std::string &source,
                   const std::string &path, const ExportEvents &events)
{
    const ModelFrame frame = checkedFrame(map, request);
    const TriangleMesh mesh = buildModel(map, request);
    writePlyFile(mesh, modelGrey(map, frame), source, path, events, modelTags(map, frame).geoTags);
}

void writeGlbGrid(GridTables &, HeightField map, const std::string &source, const std::string &path,
                  const ExportEvents &events)
{
    writeGlbFile(map, {1, source, 0, map.geo ? geoTags(*map.geo) : std::vector<GeoTag>()}, path,
                 events);
}

void writeGlbMesh(const MeshedMap &meshed, const std::string &source, const std::string &path,
                  const ExportEvents &events)
{
    writeGlbFile(meshed.mesh, meshed.grey, {1.0, source, 0, meshed.geoTags}, path, events);
}

// A sized or closed model as GLB, in metres when the model is in mm, a
// solid's walls with vertices of their own so its edges stay sharp.
void writeGlbModel(const HeightField &map, const ModelRequest &request, const std::string &source,
                   const std::string &path, const ExportEvents &events)
{
    // glTF's axes already put the picture's top row away from the viewer
    // (see glbWriter.h): the GLB keeps rows at y = r.
    ModelRequest own = request;
    own.size.northUp = false;
    const ModelFrame frame = checkedFrame(map, own);
    TriangleMesh mesh = buildModel(map, own);
    writeGlbFile(
        request.solid ? withSharpEdges(std::move(mesh)) : std::move(mesh), modelGrey(map, frame),
        {frame.millimetres ? 0.001 : 1.0, source, 0, modelTags(map, frame).geoTags}, path, events);
}

constexpr FormatWriters kWriters[] = {
    {ExportFormat::Obj, writeObjGrid, writeObjMesh, writeModel<ModelFormat::Obj>},
    {ExportFormat::StlAscii, writeStlAsciiGrid, writeStlAsciiMesh,
     writeModel<ModelFormat::StlAscii>},
    {ExportFormat::StlBinary, writeStlBinaryGrid, writeStlBinaryMesh,
     writeModel<ModelFormat::StlBinary>},
    {ExportFormat::ThreeMf, nullptr, nullptr, writeModel<ModelFormat::ThreeMf>},
    {ExportFormat::Ply, writePlyGrid, writePlyMesh, writePlyModel},
    {ExportFormat::Glb, writeGlbGrid, writeGlbMesh, writeGlbModel},
};

// Each format's row, in the table's order. That a row has the writers its
// flags say is checked by the tests: comparing function addresses is no
// constant expression in sanitized builds.
static_assert(std::size(kWriters) == kFormatCount);
static_assert(
    [] {
        for (std::size_t i = 0; i < kFormatCount; ++i)
            if (kWriters[i].id != kOutputFormats[i].id)
                return false;
        return true;
    }(),
    "kWriters must follow kOutputFormats row by row");

} // namespace

const FormatWriters &writersOf(ExportFormat format) { return kWriters[std::size_t(format)]; }
