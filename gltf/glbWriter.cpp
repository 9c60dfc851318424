#include "glbWriter.h"

#include "atomicFile.h"
#include "glbLayout.h"
#include "gridNormals.h"
#include "heightRows.h"
#include "meshIndices.h"
#include "outputBuffer.h"
#include "progressSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

void checkScale(double scale)
{
    if (!(scale > 0) || !std::isfinite(scale))
        throw std::invalid_argument("The GLB scale must be a positive number of metres per unit");
}

// Mesh axes (column, row, height) to glTF's (X, Y up, Z), scaled.
struct Axes {
    double scale;
    void position(float x, float y, float z, float out[3]) const
    {
        out[0] = float(x * scale);
        out[1] = float(z * scale);
        out[2] = float(y * scale);
    }
};

char *putVertex(char *p, const float position[3], const UnitNormal &n, std::uint8_t grey)
{
    const float normal[3] = {n.x, n.z, n.y}; // the same swap as the positions
    std::memcpy(p, position, 12);
    std::memcpy(p + 12, normal, 12);
    p[24] = p[25] = p[26] = char(grey);
    p[27] = char(255);
    return p + kGlbVertexRecord;
}

char *putTriangle(char *p, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    const std::uint32_t abc[3] = {a, c, b}; // reversed: the axis swap mirrors
    std::memcpy(p, abc, 12);
    return p + 12;
}

GlbContent gridContent(const HeightField &field, const GlbOptions &options)
{
    checkScale(options.scale);
    if (field.empty())
        throw std::runtime_error("An empty depth map cannot be written as GLB");
    GlbContent content;
    content.vertices = field.sampleCount();
    if (field.width > 1 && field.height > 1)
        content.triangles = 2 * std::uint64_t(field.width - 1) * std::uint64_t(field.height - 1);
    content.name = options.name;
    // Refused before the heights are read; glbPrologue checks the exact size.
    if (glbBinaryLength(content) > std::numeric_limits<std::uint32_t>::max())
        throw std::runtime_error("The depth map has " + std::to_string(field.sampleCount()) +
                                 " pixels, more than a GLB file can hold (4 GiB)");
    // The mapping is monotonic, so the bounds are those of the extremes.
    std::vector<float> heights(std::size_t(field.width));
    float low = 0, high = 0;
    for (int r = 0; r < field.height; ++r) {
        heightRowFloats(field, r, heights.data());
        const auto [l, h] = std::minmax_element(heights.begin(), heights.end());
        low = r == 0 ? *l : std::min(low, *l);
        high = r == 0 ? *h : std::max(high, *h);
    }
    const Axes axes{options.scale};
    axes.position(0, 0, low, content.min);
    axes.position(float(field.width - 1), float(field.height - 1), high, content.max);
    return content;
}

GlbContent meshContent(const TriangleMesh &mesh, const GlbOptions &options)
{
    checkScale(options.scale);
    checkMeshIndices(mesh);
    if (mesh.vertices.empty())
        throw std::runtime_error("An empty mesh cannot be written as GLB");
    GlbContent content;
    content.vertices = mesh.vertices.size();
    content.triangles = mesh.triangles.size();
    content.name = options.name;
    const Axes axes{options.scale};
    axes.position(mesh.vertices[0].x, mesh.vertices[0].y, mesh.vertices[0].z, content.min);
    std::copy(content.min, content.min + 3, content.max);
    for (const MeshVertex &v : mesh.vertices) {
        float p[3];
        axes.position(v.x, v.y, v.z, p);
        for (int k = 0; k < 3; ++k) {
            content.min[k] = std::min(content.min[k], p[k]);
            content.max[k] = std::max(content.max[k], p[k]);
        }
    }
    return content;
}

void writeGridGlb(const HeightField &field, const GlbContent &content, double scale, ByteSink &sink,
                  const std::function<void(double)> &progress)
{
    const int width = field.width, height = field.height;
    OutputBuffer out(sink);
    const std::string prologue = glbPrologue(content);
    out.append(prologue.data(), prologue.size());

    const GreyScale grey = greyScaleOf(field);
    const Axes axes{scale};
    ProgressSteps steps(progress, std::size_t(height) + std::size_t(height > 1 ? height - 1 : 0));
    std::vector<float> heights(static_cast<std::size_t>(width));
    std::vector<UnitNormal> normals(static_cast<std::size_t>(width));
    GridNormalRows normalRows(field);
    for (int r = 0; r < height; ++r) {
        heightRowFloats(field, r, heights.data());
        normalRows.row(r, normals.data());
        for (int c = 0; c < width; ++c) {
            const float h = heights[std::size_t(c)];
            float position[3];
            axes.position(float(c), float(r), h, position);
            out.commit(putVertex(out.reserve(kGlbVertexRecord), position, normals[std::size_t(c)],
                                 grey(h)));
        }
        steps.step();
    }
    for (int r = 0; r + 1 < height; ++r) {
        std::uint32_t tl = std::uint32_t(r) * std::uint32_t(width);
        for (int c = 0; c + 1 < width; ++c, ++tl) {
            const std::uint32_t tr = tl + 1, bl = tl + std::uint32_t(width), br = bl + 1;
            char *p = out.reserve(24);
            p = putTriangle(p, tl, tr, bl);
            out.commit(putTriangle(p, tr, br, bl));
        }
        steps.step();
    }
    out.flush();
}

// Sums each triangle's cross product (twice its area times its unit normal)
// into its corners' normals, then makes them unit; +z where the sum is 0.
std::vector<UnitNormal> meshNormals(const TriangleMesh &mesh)
{
    std::vector<UnitNormal> sums(mesh.vertices.size(), UnitNormal{0, 0, 0});
    for (const MeshTriangle &t : mesh.triangles) {
        const MeshVertex &a = mesh.vertices[t.a], &b = mesh.vertices[t.b], &c = mesh.vertices[t.c];
        const double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
        const double v[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
        const float n[3] = {float(u[1] * v[2] - u[2] * v[1]), float(u[2] * v[0] - u[0] * v[2]),
                            float(u[0] * v[1] - u[1] * v[0])};
        for (const std::uint32_t i : {t.a, t.b, t.c})
            sums[i].x += n[0], sums[i].y += n[1], sums[i].z += n[2];
    }
    for (UnitNormal &n : sums) {
        const double length = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
        if (length > 0 && std::isfinite(length))
            n = {float(n.x / length), float(n.y / length), float(n.z / length)};
        else
            n = {0, 0, 1};
    }
    return sums;
}

void writeMeshGlb(const TriangleMesh &mesh, const GreyScale &grey, const GlbContent &content,
                  double scale, ByteSink &sink, const std::function<void(double)> &progress)
{
    // The normals' pass counts as one step besides the records.
    RecordProgress steps(progress, mesh.vertices.size() + mesh.triangles.size(), 1);
    const std::vector<UnitNormal> normals = meshNormals(mesh);
    steps.step();

    OutputBuffer out(sink);
    const std::string prologue = glbPrologue(content);
    out.append(prologue.data(), prologue.size());
    const Axes axes{scale};
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const MeshVertex &v = mesh.vertices[i];
        float position[3];
        axes.position(v.x, v.y, v.z, position);
        out.commit(putVertex(out.reserve(kGlbVertexRecord), position, normals[i], grey(v.z)));
        steps.record();
    }
    for (const MeshTriangle &t : mesh.triangles) {
        out.commit(putTriangle(out.reserve(12), t.a, t.b, t.c));
        steps.record();
    }
    steps.finish();
    out.flush();
}

} // namespace

void writeGlb(const HeightField &field, const GlbOptions &options, ByteSink &sink,
              const std::function<void(double)> &progress)
{
    writeGridGlb(field, gridContent(field, options), options.scale, sink, progress);
}

void writeGlb(const TriangleMesh &mesh, const GreyScale &grey, const GlbOptions &options,
              ByteSink &sink, const std::function<void(double)> &progress)
{
    writeMeshGlb(mesh, grey, meshContent(mesh, options), options.scale, sink, progress);
}

void writeGlbFile(const HeightField &field, const GlbOptions &options, const std::string &path,
                  const ExportEvents &events)
{
    const GlbContent content = gridContent(field, options);
    glbPrologue(content); // the size checks, before the file exists
    writeFileAtomically(path, events.created, [&](ByteSink &sink) {
        writeGridGlb(field, content, options.scale, sink, events.progress);
    });
}

void writeGlbFile(const TriangleMesh &mesh, const GreyScale &grey, const GlbOptions &options,
                  const std::string &path, const ExportEvents &events)
{
    const GlbContent content = meshContent(mesh, options);
    glbPrologue(content);
    writeFileAtomically(path, events.created, [&](ByteSink &sink) {
        writeMeshGlb(mesh, grey, content, options.scale, sink, events.progress);
    });
}
