/*
 * Chooses how a height field becomes a model file. A request first passes checkedFrame, which
 * yields the frame or throws. Binary STL and 3MF of the full grid are then produced from the field
 * while the file is written; the other combinations are built as one indexed mesh by buildModel
 * and given to the writer of the format.
 */
#include "modelExport.h"

#include "atomicFile.h"
#include "gridMeshSource.h"
#include "gridStlStream.h"
#include "meshWriters.h"
#include "solidBuilder.h"
#include "threeMfWriter.h"

ModelFrame checkedFrame(const HeightField &field, const ModelRequest &request)
{
    const ModelFrame frame = modelFrame(field, request.size);
    if (request.solid) {
        // The size is tested first; bottomLevel is then called just for its exception, and its
        // result is dropped.
        requireSolidSize(field);
        bottomLevel(field, frame); // refuses samples that are not finite
    }
    return frame;
}

TriangleMesh buildModel(const HeightField &field, const ModelRequest &request)
{
    const ModelFrame frame = checkedFrame(field, request);
    Surface top = request.adaptive
                      ? placedSurface(meshAdaptive(field, *request.adaptive), field, frame)
                      : gridSurface(field, frame);
    // An open model needs only the mesh, so the boundary loop is discarded.
    if (!request.solid)
        return std::move(top.mesh);
    return solidOf(std::move(top), field, frame);
}

void writeModelFile(ModelFormat format, const HeightField &field, const ModelRequest &request,
                    const std::string &path, const ExportEvents &events)
{
    // Runs before writeFileAtomically is entered, so a refused request never gets as far as the
    // file.
    const ModelFrame frame = checkedFrame(field, request);
    // The full grid streams: it is never held as an indexed mesh.
    if (format == ModelFormat::StlBinary && !request.adaptive) {
        writeFileAtomically(path, events.created, [&](ByteSink &sink) {
            writeGridStlBinary(field, frame, request.solid, sink, events.progress);
        });
        return;
    }
    if (format == ModelFormat::ThreeMf && !request.adaptive) {
        writeFileAtomically(path, events.created, [&](ByteSink &sink) {
            writeThreeMf(GridMeshSource(field, frame, request.solid), sink, events.progress);
        });
        return;
    }
    writeFileAtomically(path, events.created, [&](ByteSink &sink) {
        // buildModel derives the frame again from the same inputs, so it matches the one checked
        // above.
        const TriangleMesh mesh = buildModel(field, request);
        switch (format) {
        case ModelFormat::StlBinary: writeMeshStlBinary(mesh, sink, events.progress); break;
        case ModelFormat::StlAscii: writeMeshStlAscii(mesh, path, sink, events.progress); break;
        case ModelFormat::Obj: writeMeshObj(mesh, sink, events.progress); break;
        case ModelFormat::ThreeMf: writeThreeMf(mesh, sink, events.progress); break;
        }
    });
}
