/*
 * Writes a height grid or an indexed mesh as a GLB stream. Both routes first gather a GlbContent,
 * which validates the options and finds the counts and bounds, then send the prologue made from
 * it, then the vertex records, then the triangles. The grid's bytes are made in bands of rows by
 * callbacks, the mesh's one record at a time through an output buffer. Content and records must
 * come from the same data and scale, because the prologue has already promised sizes and bounds.
 * The file versions run all the checks before they ask for a file.
 */
#include "gltf/glbWriter.h"

#include "gltf/glbGridNormals.h"
#include "gltf/glbLayout.h"
#include "heightfield/heightFieldOps.h"
#include "heightfield/heightRows.h"
#include "output/atomicFile.h"
#include "output/gridBands.h"
#include "output/outputBuffer.h"
#include "output/progressSteps.h"
#include "output/recordBytes.h"
#include "trimesh/meshIndices.h"
#include "trimesh/vertexNormals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

void checkScale(double scale)
{
    // Written as a negated comparison so that NaN, which fails every comparison, is refused along
    // with zero and negatives.
    if (!(scale > 0) || !std::isfinite(scale))
        throw std::invalid_argument("The GLB scale must be a positive number of metres per unit");
}

// Mesh axes (column, row, height) to glTF's (X, Y up, Z), scaled.
struct Axes {
    double scale;
    void position(float x, float y, float z, float out[3]) const
    {
        // The product is taken in double and rounded once to float. Bounds and mesh vertices both
        // come through here, so they round alike.
        out[0] = float(x * scale);
        out[1] = float(z * scale);
        out[2] = float(y * scale);
    }
};

// glTF's COLOR_0 is linear: a grey the viewer shows (sRGB) as the byte of
// its linear light, so a viewer's sRGB output shows that grey again.
struct LinearGreys {
    std::uint8_t of[256];
    // Fills the table with the sRGB decoding curve: grey 0 gives 0, 128 gives about 0.216 * 255,
    // so 55, and 255 gives 255.
    LinearGreys()
    {
        for (int g = 0; g < 256; ++g) {
            const double s = g / 255.0;
            const double linear = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
            of[g] = std::uint8_t(std::lround(linear * 255));
        }
    }
};
const LinearGreys kLinear;

// Writes one 28-byte record, 12 bytes of position, 12 of normal and 4 of colour with full alpha,
// and returns the place after it. The layout must match the offsets in glbLayout.cpp.
char *putVertex(char *p, const float position[3], const UnitNormal &n, std::uint8_t grey)
{
    p = putBytes(putBytes(putBytes(p, position[0]), position[1]), position[2]);
    p = putBytes(putBytes(putBytes(p, n.x), n.z), n.y); // the same swap as the positions
    p[0] = p[1] = p[2] = char(kLinear.of[grey]);
    p[3] = char(255);
    return p + 4;
}

// Writes 12 bytes and returns the place after them; corners (0, 1, 2) go out as 0, 2, 1. The grid
// route passes this function on as a callback.
char *putTriangle(char *p, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    return putBytes(putBytes(putBytes(p, a), c), b); // reversed: the axis swap mirrors
}

GlbContent gridContent(const HeightField &field, const GlbOptions &options)
{
    checkScale(options.scale);
    if (field.empty())
        throw std::runtime_error("An empty depth map cannot be written as GLB");
    GlbContent content;
    content.vertices = field.sampleCount();
    // Two triangles per cell: a 4 x 3 map has 3 * 2 cells and so 12 triangles. A map one pixel
    // wide or high has no cell, keeps 0 and becomes a primitive of points. The factors are widened
    // first so the product is made in 64 bits.
    if (field.width > 1 && field.height > 1)
        content.triangles = 2 * std::uint64_t(field.width - 1) * std::uint64_t(field.height - 1);
    content.name = options.name;
    content.geoTags = options.geoTags;
    // Refused before the heights are read; glbPrologue checks the exact size.
    if (glbBinaryLength(content) > std::numeric_limits<std::uint32_t>::max())
        throw std::runtime_error("The depth map has " + std::to_string(field.sampleCount()) +
                                 " pixels, more than a GLB file can hold (4 GiB)");
    // The mapping is monotonic, so the bounds are those of the extremes.
    // As doubles of the extreme samples, which give the floats written.
    const HeightRange range = heightRange(field);
    const Axes axes{options.scale};
    axes.position(0, 0, float(range.low), content.min);
    // The last sample sits at width - 1, not width: 640 columns at scale 0.001 end at 0.639. As
    // the scale is positive, this corner stays the maximum.
    axes.position(float(field.width - 1), float(field.height - 1), float(range.high), content.max);
    return content;
}

GlbContent meshContent(const TriangleMesh &mesh, const GlbOptions &options)
{
    checkScale(options.scale);
    // Must come before areaWeightedNormals runs on the mesh, so that a triangle naming a missing
    // vertex is refused first.
    checkMeshIndices(mesh);
    if (mesh.vertices.empty())
        throw std::runtime_error("An empty mesh cannot be written as GLB");
    GlbContent content;
    content.vertices = mesh.vertices.size();
    content.triangles = mesh.triangles.size();
    content.name = options.name;
    content.geoTags = options.geoTags;
    const Axes axes{options.scale};
    // Starts from a real vertex, because the zeros GlbContent begins with would pull the origin
    // into the bounds of a mesh that lies away from it.
    axes.position(mesh.vertices[0].x, mesh.vertices[0].y, mesh.vertices[0].z, content.min);
    std::copy(content.min, content.min + 3, content.max);
    for (const MeshVertex &v : mesh.vertices) {
        float p[3];
        // Compares the converted floats, not the mesh's own, so the bounds equal the extremes of
        // the positions writeMeshGlb later stores.
        axes.position(v.x, v.y, v.z, p);
        for (int k = 0; k < 3; ++k) {
            content.min[k] = std::min(content.min[k], p[k]);
            content.max[k] = std::max(content.max[k], p[k]);
        }
    }
    return content;
}

// The vertex records of pixel rows first .. last - 1.
std::size_t gridVertexBand(const HeightField &field, const GreyScale &grey, double scale, int first,
                           int last, char *out)
{
    const std::size_t width = std::size_t(field.width);
    std::vector<float> heights(width);
    std::vector<UnitNormal> normals(width);
    std::vector<std::uint8_t> greys(width);
    // Each call has its own row buffers and normals state, so bands share nothing they write to. A
    // band may start at any row.
    GridNormalRows normalRows(field);
    char *p = out;
    for (int r = first; r < last; ++r) {
        heightRowFloats(field, r, heights.data());
        // Normals are taken in unscaled axes; a uniform positive scale does not change their
        // direction.
        normalRows.row(r, normals.data());
        const float z = float(r * scale);
        for (std::size_t c = 0; c < width; ++c) {
            // The grey needs the height in the field's own units, so it is looked up before the
            // next line scales the height in place.
            greys[c] = grey(heights[c]);
            heights[c] = float(heights[c] * scale);
        }
        for (std::size_t c = 0; c < width; ++c) {
            // Already in glTF order: column, height up, row.
            const float position[3] = {float(double(c) * scale), heights[c], z};
            p = putVertex(p, position, normals[c], greys[c]);
        }
    }
    return std::size_t(p - out);
}

void writeGridGlb(const HeightField &field, const GlbContent &content, const GlbOptions &options,
                  ByteSink &sink, const std::function<void(double)> &progress)
{
    const std::string prologue = glbPrologue(content);
    sink.write(prologue.data(), prologue.size());

    // 24 is the index bytes of one cell: two triangles of three uint32.
    const GridBands bands(field.width, field.height, kGlbVertexRecord, 24);
    // Taken once from the whole field, so equal heights get the same grey in whichever band they
    // fall.
    const GreyScale grey = greyScaleOf(field);
    writeGridBands(
        bands, field.width, sink, progress,
        [&](int first, int last, char *out) {
            return gridVertexBand(field, grey, options.scale, first, last, out);
        },
        putTriangle, options.threads);
}

void writeMeshGlb(const TriangleMesh &mesh, const GreyScale &grey, const GlbContent &content,
                  double scale, ByteSink &sink, const std::function<void(double)> &progress)
{
    // The normals' pass counts as one step besides the records.
    RecordProgress steps(progress, mesh.vertices.size() + mesh.triangles.size(), 1);
    // One normal per vertex, in vertex order, so index i below serves both arrays.
    const std::vector<UnitNormal> normals = areaWeightedNormals(mesh);
    steps.step();

    OutputBuffer out(sink);
    const std::string prologue = glbPrologue(content);
    out.append(prologue.data(), prologue.size());
    const Axes axes{scale};
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const MeshVertex &v = mesh.vertices[i];
        float position[3];
        axes.position(v.x, v.y, v.z, position);
        // Reserve gives room for one record, putVertex fills it, and commit takes the end pointer
        // it returns. The grey uses the unscaled z.
        out.commit(putVertex(out.reserve(kGlbVertexRecord), position, normals[i], grey(v.z)));
        steps.record();
    }
    for (const MeshTriangle &t : mesh.triangles) {
        out.commit(putTriangle(out.reserve(12), t.a, t.b, t.c));
        steps.record();
    }
    steps.finish();
    // Pushes out what is still buffered; without it the last triangles could be missing from the
    // sink.
    out.flush();
}

} // namespace

// gridContent runs before anything is written, so a refused map or scale leaves the sink
// untouched.
void writeGlb(const HeightField &field, const GlbOptions &options, ByteSink &sink,
              const std::function<void(double)> &progress)
{
    writeGridGlb(field, gridContent(field, options), options, sink, progress);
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
        writeGridGlb(field, content, options, sink, events.progress);
    });
}

void writeGlbFile(const TriangleMesh &mesh, const GreyScale &grey, const GlbOptions &options,
                  const std::string &path, const ExportEvents &events)
{
    // Made once outside the callback and reused inside, so the mesh is checked and its bounds
    // found a single time.
    const GlbContent content = meshContent(mesh, options);
    glbPrologue(content);
    writeFileAtomically(path, events.created, [&](ByteSink &sink) {
        writeMeshGlb(mesh, grey, content, options.scale, sink, events.progress);
    });
}
