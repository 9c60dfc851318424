/*
 * Writes a height grid or an indexed mesh as binary PLY. The header states the vertex and face
 * counts up front, so the records that follow must match them exactly, vertices first. Grids go
 * out in bands of rows through writeGridBands, meshes record by record through an OutputBuffer,
 * and both use putVertex and putFace. The file versions check their input, then run the same
 * stream writers inside writeFileAtomically.
 */
#include "ply/plyWriter.h"

#include "heightfield/heightRows.h"
#include "output/atomicFile.h"
#include "output/gridBands.h"
#include "output/outputBuffer.h"
#include "output/progressSteps.h"
#include "output/recordBytes.h"
#include "trimesh/meshIndices.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::size_t kVertexRecord = 15; // float x, y, z; uchar red, green, blue
constexpr std::size_t kFaceRecord = 13;   // uchar 3; uint a, b, c

std::string header(std::string_view source, std::uint64_t vertices, std::uint64_t faces,
                   const std::vector<GeoTag> &geoTags)
{
    std::string name(source);
    // A line break in the name would end the comment line early and corrupt the header. The cast
    // keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative and being replaced.
    for (char &ch : name)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f)
            ch = '?';
    std::string text =
        "ply\nformat binary_little_endian 1.0\ncomment made by Vardelo " VARDELO_VERSION "\n";
    if (!name.empty())
        text += "comment source " + name + "\n";
    text += tagLines(geoTags, "comment ", "\n");
    text += "element vertex " + std::to_string(vertices) +
            "\nproperty float x\nproperty float y\nproperty float z\n"
            "property uchar red\nproperty uchar green\nproperty uchar blue\n"
            "element face " +
            std::to_string(faces) + "\nproperty list uchar uint vertex_indices\nend_header\n";
    return text;
}

char *putVertex(char *p, float x, float y, float z, std::uint8_t grey)
{
    // Each putBytes returns the position after its value, so the colour bytes land at offsets 12
    // to 14.
    p = putBytes(putBytes(putBytes(p, x), y), z);
    p[0] = p[1] = p[2] = char(grey);
    return p + 3;
}

char *putFace(char *p, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    *p = 3;
    return putBytes(putBytes(putBytes(p + 1, a), b), c);
}

std::uint64_t gridFaces(const HeightField &field)
{
    // A single row or column has samples but no cells, so the file then holds vertices only.
    if (field.width < 2 || field.height < 2)
        return 0;
    // Widened before multiplying, so a large grid doesn't wrap in 32 bits. A 4 by 3 grid has 3 * 2
    // cells and so 12 faces.
    return 2 * std::uint64_t(field.width - 1) * std::uint64_t(field.height - 1);
}

void checkGrid(const HeightField &field)
{
    if (field.sampleCount() > std::numeric_limits<std::uint32_t>::max())
        throw std::runtime_error("The depth map has " + std::to_string(field.sampleCount()) +
                                 " pixels, more than a PLY file's 32-bit indices can name");
}

// The vertex records of pixel rows first .. last - 1.
std::size_t vertexBand(const HeightField &field, const GreyScale &grey, int first, int last,
                       char *out)
{
    std::vector<float> heights(std::size_t(field.width));
    char *p = out;
    for (int r = first; r < last; ++r) {
        heightRowFloats(field, r, heights.data());
        for (int c = 0; c < field.width; ++c) {
            // The same float gives both z and the colour, so the grey matches the height written.
            const float h = heights[std::size_t(c)];
            p = putVertex(p, float(c), float(r), h, grey(h));
        }
    }
    // Bytes written: 15 per pixel, so two rows of 4 pixels give 120.
    return std::size_t(p - out);
}

} // namespace

void writePly(const HeightField &field, std::string_view source, ByteSink &sink,
              const std::function<void(double)> &progress)
{
    // Checked before the header goes out, so a refused grid leaves the sink without a single byte.
    checkGrid(field);
    const std::string head = header(source, field.sampleCount(), gridFaces(field),
                                    field.geo ? geoTags(*field.geo) : std::vector<GeoTag>());
    sink.write(head.data(), head.size());
    // Each cell yields two triangles, hence two face records per cell.
    const GridBands bands(field.width, field.height, kVertexRecord, 2 * kFaceRecord);
    const GreyScale grey = greyScaleOf(field);
    writeGridBands(
        bands, field.width, sink, progress,
        [&](int first, int last, char *out) { return vertexBand(field, grey, first, last, out); },
        putFace);
}

void writePly(const TriangleMesh &mesh, const GreyScale &grey, std::string_view source,
              ByteSink &sink, const std::function<void(double)> &progress,
              const std::vector<GeoTag> &geoTags)
{
    checkMeshIndices(mesh);
    OutputBuffer out(sink);
    const std::string head = header(source, mesh.vertices.size(), mesh.triangles.size(), geoTags);
    out.append(head.data(), head.size());
    // Progress counts vertices and faces alike as one record each, so every commit below is paired
    // with one step.
    RecordProgress steps(progress, mesh.vertices.size() + mesh.triangles.size());
    for (const MeshVertex &v : mesh.vertices) {
        // putVertex returns the end of what it wrote, which must be exactly the reserved size for
        // the records to stay aligned.
        out.commit(putVertex(out.reserve(kVertexRecord), v.x, v.y, v.z, grey(v.z)));
        steps.record();
    }
    for (const MeshTriangle &t : mesh.triangles) {
        out.commit(putFace(out.reserve(kFaceRecord), t.a, t.b, t.c));
        steps.record();
    }
    steps.finish();
    out.flush();
}

void writePlyFile(const HeightField &field, std::string_view source, const std::string &path,
                  const ExportEvents &events)
{
    // writePly checks again, but only once the file is being written; this earlier check refuses
    // the grid before anything is created.
    checkGrid(field);
    writeFileAtomically(path, events.created,
                        [&](ByteSink &sink) { writePly(field, source, sink, events.progress); });
}

void writePlyFile(const TriangleMesh &mesh, const GreyScale &grey, std::string_view source,
                  const std::string &path, const ExportEvents &events,
                  const std::vector<GeoTag> &geoTags)
{
    checkMeshIndices(mesh);
    writeFileAtomically(path, events.created, [&](ByteSink &sink) {
        writePly(mesh, grey, source, sink, events.progress, geoTags);
    });
}
