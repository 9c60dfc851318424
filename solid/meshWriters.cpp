/*
 * Serialises an indexed TriangleMesh to a ByteSink as binary STL, ASCII STL or OBJ. Each writer
 * wraps the sink in an OutputBuffer, then for each facet or line reserves room, formats straight
 * into it and commits the end pointer, with one flush after the last item. Steps turns the running
 * item count into progress calls. Both STL forms take their normals from normalOf, so they agree.
 * Triangle ids index the vertex array directly and must lie within it.
 */
#include "meshWriters.h"

#include "decimal.h"
#include "facetNormal.h"
#include "outputBuffer.h"

#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

// The facet count and the floats are copied out with memcpy in host byte order, which matches the
// format only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "binary STL needs a little-endian host");

namespace {

// 12 bytes of normal, 3 x 12 bytes of corners and 2 closing bytes.
constexpr std::size_t kRecordSize = 50;

Normal normalOf(const MeshVertex &a, const MeshVertex &b, const MeshVertex &c)
{
    const double p1[3] = {a.x, a.y, a.z}, p2[3] = {b.x, b.y, b.z}, p3[3] = {c.x, c.y, c.z};
    return facetNormal(p1, p2, p3);
}

// Progress about a hundred times over count items.
class Steps {
public:
    // The + 1 keeps the modulus above zero for an empty mesh: 250 items report on every 3rd, 50
    // items on every one.
    Steps(const std::function<void(double)> &progress, std::size_t count)
        : m_progress(progress), m_count(count), m_every(count / 100 + 1)
    {}
    // With 50 items the last call already reports 1.0, and end() then reports it again, so a
    // callback must accept a repeated value.
    void at(std::size_t done)
    {
        if (m_progress && done % m_every == 0 && done > 0)
            m_progress(double(done) / double(m_count));
    }
    void end()
    {
        if (m_progress)
            m_progress(1.0);
    }

private:
    // Held by reference: the function must outlive this object, as the writers' own parameter
    // does.
    const std::function<void(double)> &m_progress;
    std::size_t m_count, m_every;
};

// Returns the position after the last character, with no separator or terminator added; the caller
// must have reserved the room.
char *writeTriple(char *p, float x, float y, float z)
{
    p = formatFloat(p, x);
    *p++ = ' ';
    p = formatFloat(p, y);
    *p++ = ' ';
    return formatFloat(p, z);
}

} // namespace

void stlBinaryHeader(char header[84], std::uint64_t facets)
{
    if (facets > std::numeric_limits<std::uint32_t>::max())
        throw std::runtime_error("The model has " + std::to_string(facets) +
                                 " facets, more than a binary STL file can count");
    std::memset(header, 'a', 80);
    const auto count = std::uint32_t(facets);
    std::memcpy(header + 80, &count, 4);
}

void stlBinaryRecord(char *out, const MeshVertex &a, const MeshVertex &b, const MeshVertex &c)
{
    const Normal n = normalOf(a, b, c);
    // Copying 12 bytes relies on Normal and MeshVertex each starting with three packed floats.
    std::memcpy(out, &n, 12);
    std::memcpy(out + 12, &a, 12);
    std::memcpy(out + 24, &b, 12);
    std::memcpy(out + 36, &c, 12);
    out[48] = out[49] = 0;
}

void writeMeshStlBinary(const TriangleMesh &mesh, ByteSink &sink,
                        const std::function<void(double)> &progress)
{
    char header[84];
    // Made before the buffer exists, so a mesh with too many facets throws before a byte is handed
    // over.
    stlBinaryHeader(header, mesh.triangles.size());
    OutputBuffer out(sink);
    out.append(header, sizeof header);
    Steps steps(progress, mesh.triangles.size());
    const MeshVertex *v = mesh.vertices.data();
    for (std::size_t i = 0; i < mesh.triangles.size(); ++i) {
        const MeshTriangle &t = mesh.triangles[i];
        char *p = out.reserve(kRecordSize);
        stlBinaryRecord(p, v[t.a], v[t.b], v[t.c]);
        out.commit(p + kRecordSize);
        steps.at(i + 1);
    }
    out.flush();
    steps.end();
}

void writeMeshStlAscii(const TriangleMesh &mesh, std::string_view name, ByteSink &sink,
                       const std::function<void(double)> &progress)
{
    OutputBuffer out(sink);
    auto line = [&](std::string_view text) { out.append(text.data(), text.size()); };
    line("solid "), line(name), line("\r\n\r\n");
    Steps steps(progress, mesh.triangles.size());
    const MeshVertex *v = mesh.vertices.data();
    for (std::size_t i = 0; i < mesh.triangles.size(); ++i) {
        const MeshTriangle &t = mesh.triangles[i];
        const Normal n = normalOf(v[t.a], v[t.b], v[t.c]);
        // One reservation has to hold the whole facet, because nothing is committed until its last
        // line is in place.
        char *p = out.reserve(1024);
        std::memcpy(p, "facet normal ", 13);
        p = writeTriple(p + 13, n.x, n.y, n.z);
        constexpr std::string_view loop = "\r\n  outer loop\r\n";
        std::memcpy(p, loop.data(), loop.size());
        p += loop.size();
        for (std::uint32_t id : {t.a, t.b, t.c}) {
            std::memcpy(p, "    vertex ", 11);
            p = writeTriple(p + 11, v[id].x, v[id].y, v[id].z);
            *p++ = '\r', *p++ = '\n';
        }
        constexpr std::string_view end = "  endloop\r\nendfacet\r\n";
        std::memcpy(p, end.data(), end.size());
        out.commit(p + end.size());
        steps.at(i + 1);
    }
    line("\r\nendsolid "), line(name), line("\r\n");
    out.flush();
    steps.end();
}

void writeMeshObj(const TriangleMesh &mesh, ByteSink &sink,
                  const std::function<void(double)> &progress)
{
    OutputBuffer out(sink);
    // Vertices and triangles count alike, so progress runs once from 0 to 1 over both loops.
    const std::size_t total = mesh.vertices.size() + mesh.triangles.size();
    Steps steps(progress, total);
    std::size_t done = 0;
    for (const MeshVertex &v : mesh.vertices) {
        char *p = out.reserve(256);
        *p++ = 'v', *p++ = ' ';
        p = writeTriple(p, v.x, v.y, v.z);
        *p++ = '\r', *p++ = '\n';
        out.commit(p);
        steps.at(++done);
    }
    for (const MeshTriangle &t : mesh.triangles) {
        char *p = out.reserve(96);
        *p++ = 'f';
        for (std::uint32_t id : {t.a, t.b, t.c}) {
            *p++ = ' ';
            // OBJ indices start at 1. Widening before the addition keeps the largest 32-bit id
            // from wrapping to 0.
            p = writeDecimal(p, std::uint64_t(id) + 1);
        }
        *p++ = '\r', *p++ = '\n';
        out.commit(p);
        steps.at(++done);
    }
    out.flush();
    steps.end();
}
