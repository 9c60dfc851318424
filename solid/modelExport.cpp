/*
 * Turns a height field and a request into a model mesh or a finished model file. The frame comes
 * first, because building it runs the checks that can refuse a request; the writing call then
 * opens its sink and picks one of two paths: a full grid without holes streams if the format has a
 * grid writer, and everything else is built as an indexed mesh and handed to the mesh writer. The
 * per-format functions give both paths one signature, so a table indexed by the format is the
 * whole dispatch.
 */
#include "solid/modelExport.h"

#include "obj/meshObjWriter.h"
#include "output/atomicFile.h"
#include "solid/gridMeshSource.h"
#include "solid/gridStlStream.h"
#include "solid/holedSolid.h"
#include "solid/solidBuilder.h"
#include "stl/meshStlAsciiWriter.h"
#include "stl/meshStlBinaryWriter.h"
#include "threemf/threeMfWriter.h"

ModelFrame checkedFrame(const HeightField &field, const ModelRequest &request)
{
    const ModelFrame frame = modelFrame(field, request.size);
    // Both calls are here for what they throw. The level itself is dropped and worked out again
    // when the solid is built; it also refuses a base that ends below the float range.
    if (request.solid) {
        requireSolidSize(field);
        bottomLevel(field, frame); // refuses samples that are not finite
    }
    return frame;
}

TriangleMesh buildModel(const HeightField &field, const ModelRequest &request)
{
    const ModelFrame frame = checkedFrame(field, request);
    // gridSurface places every sample, with or without a height, so a full grid with holes needs
    // its own builder. An adaptive top with holes goes on below, and solidOf closes it along its
    // outline.
    if (request.fullGrid() && field.hasHoles())
        return holedModel(field, frame, request.solid);
    // Both adaptive tops are in sample positions, so placedSurface has to move them into the
    // frame; gridSurface places its vertices itself.
    Surface top = request.top ? placedSurface(*request.top, field, frame)
                  : request.adaptive
                      ? placedSurface(meshAdaptive(field, *request.adaptive), field, frame)
                      : gridSurface(field, frame);
    if (!request.solid)
        return std::move(top.mesh);
    return solidOf(std::move(top), field, frame);
}

ModelTags modelTags(const HeightField &field, const ModelFrame &frame)
{
    return {field.geo ? geoTags(*field.geo) : std::vector<GeoTag>(), frame.metres};
}

namespace {

using Progress = std::function<void(double)>;

ThreeMfModelInfo threeMfInfo(const ModelTags &tags)
{
    // Pixel units are labelled millimetres too; only true scale without a print size says metres.
    return {tags.metres ? "meter" : "millimeter", tags.geoTags};
}

// OBJ has no metadata: the tags go in comment lines before the vertices.
void putObjComments(const ModelTags &tags, ByteSink &sink)
{
    const std::string text = tagLines(tags.geoTags, "# ", "\r\n");
    if (!text.empty())
        sink.write(text.data(), text.size());
}

void streamGridStlBinary(const HeightField &field, const ModelFrame &frame, bool solid,
                         const ModelTags &, ByteSink &sink, const Progress &progress)
{
    writeGridStlBinary(field, frame, solid, sink, progress);
}

void streamGridThreeMf(const HeightField &field, const ModelFrame &frame, bool solid,
                       const ModelTags &tags, ByteSink &sink, const Progress &progress)
{
    writeThreeMf(GridMeshSource(field, frame, solid), sink, progress, 0, threeMfInfo(tags));
}

void meshStlBinary(const TriangleMesh &mesh, const std::string &, const ModelTags &, ByteSink &sink,
                   const Progress &progress)
{
    writeMeshStlBinary(mesh, sink, progress);
}

void meshStlAscii(const TriangleMesh &mesh, const std::string &path, const ModelTags &,
                  ByteSink &sink, const Progress &progress)
{
    // The path serves as the solid's name in the ASCII file.
    writeMeshStlAscii(mesh, path, sink, progress);
}

void meshObj(const TriangleMesh &mesh, const std::string &, const ModelTags &tags, ByteSink &sink,
             const Progress &progress)
{
    putObjComments(tags, sink);
    writeMeshObj(mesh, sink, progress);
}

void meshThreeMf(const TriangleMesh &mesh, const std::string &, const ModelTags &tags,
                 ByteSink &sink, const Progress &progress)
{
    writeThreeMf(mesh, sink, progress, 0, threeMfInfo(tags));
}

// In the order of ModelFormat.
constexpr ModelWriters kModelWriters[] = {
    {meshStlBinary, streamGridStlBinary},
    {meshStlAscii, nullptr},
    {meshObj, nullptr},
    {meshThreeMf, streamGridThreeMf},
};
// Ties the table's length to the last format. The order is not checked here, so a new format needs
// its row at the same position as its enumerator.
static_assert(std::size(kModelWriters) == std::size_t(ModelFormat::ThreeMf) + 1);

} // namespace

void writeModelFile(const ModelWriters &writers, const HeightField &field,
                    const ModelRequest &request, const std::string &path,
                    const ExportEvents &events)
{
    // Runs before the file is opened, so a refused request throws with nothing created.
    const ModelFrame frame = checkedFrame(field, request);
    writeFileAtomically(path, events.created, [&](ByteSink &sink) {
        // The full grid streams where the format can: it is never held as
        // an indexed mesh. A grid with holes is built as one.
        const ModelTags tags = modelTags(field, frame);
        // buildModel derives its frame again from the same field and request, so the mesh agrees
        // with the frame the tags were made from.
        if (writers.grid && request.fullGrid() && !field.hasHoles())
            writers.grid(field, frame, request.solid, tags, sink, events.progress);
        else
            writers.mesh(buildModel(field, request), path, tags, sink, events.progress);
    });
}

void writeModelFile(ModelFormat format, const HeightField &field, const ModelRequest &request,
                    const std::string &path, const ExportEvents &events)
{
    writeModelFile(kModelWriters[std::size_t(format)], field, request, path, events);
}
