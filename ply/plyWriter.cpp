#include "plyWriter.h"

#include "atomicFile.h"
#include "heightRows.h"
#include "meshIndices.h"
#include "outputBuffer.h"
#include "progressSteps.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

// Records are built by copying native floats and integers.
static_assert(std::endian::native == std::endian::little, "binary PLY needs a little-endian host");

namespace {

constexpr std::size_t kVertexRecord = 15; // float x, y, z; uchar red, green, blue
constexpr std::size_t kFaceRecord = 13;   // uchar 3; uint a, b, c

std::string header(std::string_view source, std::uint64_t vertices, std::uint64_t faces)
{
    std::string name(source);
    for (char &ch : name)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f)
            ch = '?';
    std::string text =
        "ply\nformat binary_little_endian 1.0\ncomment made by Vardelo " VARDELO_VERSION "\n";
    if (!name.empty())
        text += "comment source " + name + "\n";
    text += "element vertex " + std::to_string(vertices) +
            "\nproperty float x\nproperty float y\nproperty float z\n"
            "property uchar red\nproperty uchar green\nproperty uchar blue\n"
            "element face " +
            std::to_string(faces) + "\nproperty list uchar uint vertex_indices\nend_header\n";
    return text;
}

char *putVertex(char *p, float x, float y, float z, std::uint8_t grey)
{
    const float xyz[3] = {x, y, z};
    std::memcpy(p, xyz, 12);
    p[12] = p[13] = p[14] = char(grey);
    return p + kVertexRecord;
}

char *putFace(char *p, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    const std::uint32_t abc[3] = {a, b, c};
    *p = 3;
    std::memcpy(p + 1, abc, 12);
    return p + kFaceRecord;
}

std::uint64_t gridFaces(const HeightField &field)
{
    if (field.width < 2 || field.height < 2)
        return 0;
    return 2 * std::uint64_t(field.width - 1) * std::uint64_t(field.height - 1);
}

void checkGrid(const HeightField &field)
{
    if (field.sampleCount() > std::numeric_limits<std::uint32_t>::max())
        throw std::runtime_error("The depth map has " + std::to_string(field.sampleCount()) +
                                 " pixels, more than a PLY file's 32-bit indices can name");
}

} // namespace

void writePly(const HeightField &field, std::string_view source, ByteSink &sink,
              const std::function<void(double)> &progress)
{
    checkGrid(field);
    const int width = field.width, height = field.height;
    OutputBuffer out(sink);
    const std::string head = header(source, field.sampleCount(), gridFaces(field));
    out.append(head.data(), head.size());

    const GreyScale grey = greyScaleOf(field);
    ProgressSteps steps(progress, std::size_t(height) + std::size_t(height > 1 ? height - 1 : 0));
    std::vector<float> heights(static_cast<std::size_t>(width));
    for (int r = 0; r < height; ++r) {
        heightRowFloats(field, r, heights.data());
        for (int c = 0; c < width; ++c) {
            const float h = heights[std::size_t(c)];
            out.commit(putVertex(out.reserve(kVertexRecord), float(c), float(r), h, grey(h)));
        }
        steps.step();
    }
    for (int r = 0; r + 1 < height; ++r) {
        // Cell (c, r): top left, top right, bottom left, bottom right.
        std::uint32_t tl = std::uint32_t(r) * std::uint32_t(width);
        for (int c = 0; c + 1 < width; ++c, ++tl) {
            const std::uint32_t tr = tl + 1, bl = tl + std::uint32_t(width), br = bl + 1;
            char *p = out.reserve(2 * kFaceRecord);
            p = putFace(p, tl, tr, bl);
            out.commit(putFace(p, tr, br, bl));
        }
        steps.step();
    }
    out.flush();
}

void writePly(const TriangleMesh &mesh, const GreyScale &grey, std::string_view source,
              ByteSink &sink, const std::function<void(double)> &progress)
{
    checkMeshIndices(mesh);
    OutputBuffer out(sink);
    const std::string head = header(source, mesh.vertices.size(), mesh.triangles.size());
    out.append(head.data(), head.size());
    RecordProgress steps(progress, mesh.vertices.size() + mesh.triangles.size());
    for (const MeshVertex &v : mesh.vertices) {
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
    checkGrid(field);
    writeFileAtomically(path, events.created,
                        [&](ByteSink &sink) { writePly(field, source, sink, events.progress); });
}

void writePlyFile(const TriangleMesh &mesh, const GreyScale &grey, std::string_view source,
                  const std::string &path, const ExportEvents &events)
{
    checkMeshIndices(mesh);
    writeFileAtomically(path, events.created, [&](ByteSink &sink) {
        writePly(mesh, grey, source, sink, events.progress);
    });
}
