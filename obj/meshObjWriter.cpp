/*
 * Writes an indexed mesh as OBJ text in two passes, all vertices and then all faces. Each pass
 * gives writeBlocksInOrder a callback that formats a range of items into a buffer, and the blocks
 * reach the sink in index order, which the face numbers depend on. Both public functions check the
 * indices first, so writeChecked can take every corner as naming an existing vertex.
 */
#include "obj/meshObjWriter.h"

#include "output/atomicFile.h"
#include "output/coordinateText.h"
#include "output/decimal.h"
#include "output/meshWalk.h"
#include "output/orderedBlocks.h"

namespace {

// One to two megabytes of text in each block handed to the disk.
constexpr std::size_t kLinesPerBlock = 1u << 16;

void writeChecked(const TriangleMesh &mesh, ByteSink &sink,
                  const std::function<void(double)> &report)
{
    // One total for both passes, so the progress does not start again at the faces.
    MeshProgress progress(report, mesh.vertices.size() + mesh.triangles.size());
    const auto advance = [&](std::size_t items) { progress.advance(items); };
    writeBlocksInOrder(
        mesh.vertices.size(), sink,
        [&](std::size_t begin, std::size_t end, BlockBuffer &out) {
            for (std::size_t i = begin; i < end; ++i) {
                const MeshVertex &v = mesh.vertices[i];
                // The letter, three spaces and CR LF take 6 of the 8 extra bytes; the rest is room
                // for three numbers at their longest.
                char *p = out.reserve(8 + 3 * kMaxFloatText);
                *p++ = 'v', *p++ = ' ';
                p = formatCoordinate(p, v.x);
                *p++ = ' ';
                p = formatCoordinate(p, v.y);
                *p++ = ' ';
                p = formatCoordinate(p, v.z);
                *p++ = '\r', *p++ = '\n';
                out.commit(p);
            }
        },
        advance, 0, kLinesPerBlock);
    writeBlocksInOrder(
        mesh.triangles.size(), sink,
        [&](std::size_t begin, std::size_t end, BlockBuffer &out) {
            for (std::size_t i = begin; i < end; ++i) {
                const MeshTriangle &t = mesh.triangles[i];
                // 20 digits is the longest 64-bit number.
                char *p = out.reserve(8 + 3 * 20);
                *p++ = 'f', *p++ = ' ';
                // OBJ counts vertices from 1, so corners 0, 1, 2 are written as "f 1 2 3".
                // Widening before the addition keeps the largest index of a narrower type from
                // wrapping to 0.
                p = writeDecimal(p, std::uint64_t(t.a) + 1);
                *p++ = ' ';
                p = writeDecimal(p, std::uint64_t(t.b) + 1);
                *p++ = ' ';
                p = writeDecimal(p, std::uint64_t(t.c) + 1);
                *p++ = '\r', *p++ = '\n';
                out.commit(p);
            }
        },
        advance, 0, kLinesPerBlock);
}

} // namespace

void writeMeshObj(const TriangleMesh &mesh, ByteSink &sink,
                  const std::function<void(double)> &progress)
{
    checkMeshIndices(mesh);
    writeChecked(mesh, sink, progress);
}

void writeMeshObjFile(const TriangleMesh &mesh, const std::string &path, const ExportEvents &events)
{
    // Done outside the callback, so a bad mesh throws before any work on the file begins.
    checkMeshIndices(mesh);
    writeFileAtomically(path, events.created,
                        [&](ByteSink &sink) { writeChecked(mesh, sink, events.progress); });
}
