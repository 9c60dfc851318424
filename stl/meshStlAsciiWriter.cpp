/*
 * Writes an indexed mesh as ASCII STL text. Both entry points check the indices and then share
 * writeChecked, which writes the opening name line, lets writeMeshFacets drive the facets in
 * blocks, and ends with the name again. Facets are formatted straight into reserved block space,
 * so kMaxFacet must stay an upper bound on their length.
 */
#include "stl/meshStlAsciiWriter.h"

#include "output/atomicFile.h"
#include "output/coordinateText.h"
#include "output/meshWalk.h"

#include <cstring>
#include <string>

namespace {

constexpr char kNormalPrefix[] = "facet normal ";
constexpr char kOuterLoop[] = "  outer loop\r\n";
constexpr char kVertexPrefix[] = "    vertex ";
constexpr char kFacetEnd[] = "  endloop\r\nendfacet\r\n";
// The longest facet: every number at its longest, and the fixed text.
constexpr std::size_t kMaxFacet = 256 + 12 * (kMaxFloatText + 1);
// About 1.5 MB of text: few hand-overs to the disk, and the blocks in
// flight still fit the caches.
constexpr std::size_t kFacetsPerBlock = 1u << 13;

template <std::size_t N>
char *put(char *p, const char (&text)[N])
{
    // N counts the terminating zero, which must not reach the file.
    std::memcpy(p, text, N - 1);
    return p + N - 1;
}

char *putTriple(char *p, float x, float y, float z)
{
    p = formatCoordinate(p, x);
    *p++ = ' ';
    p = formatCoordinate(p, y);
    *p++ = ' ';
    p = formatCoordinate(p, z);
    *p++ = '\r', *p++ = '\n';
    return p;
}

void writeName(ByteSink &sink, std::string_view before, std::string_view name,
               std::string_view after)
{
    std::string text;
    text.reserve(before.size() + name.size() + after.size());
    text.append(before).append(name).append(after);
    sink.write(text.data(), text.size());
}

void writeChecked(const TriangleMesh &mesh, std::string_view name, ByteSink &sink,
                  const std::function<void(double)> &report)
{
    // The second CR LF makes the empty line before the first facet.
    writeName(sink, "solid ", name, "\r\n\r\n");
    writeMeshFacets(mesh, sink, report, kFacetsPerBlock,
                    [](BlockBuffer &out, const MeshVertex &p1, const MeshVertex &p2,
                       const MeshVertex &p3, const Normal &normal) {
                        // Room for the worst case is reserved, and the commit below keeps just
                        // what was written. The fixed words take 13 + 14 + 3 * 11 + 21 = 81
                        // characters, well inside the 256 allowed for them.
                        char *p = out.reserve(kMaxFacet);
                        p = putTriple(put(p, kNormalPrefix), normal.x, normal.y, normal.z);
                        p = put(p, kOuterLoop);
                        for (const MeshVertex *v : {&p1, &p2, &p3})
                            p = putTriple(put(p, kVertexPrefix), v->x, v->y, v->z);
                        out.commit(put(p, kFacetEnd));
                    });
    writeName(sink, "\r\nendsolid ", name, "\r\n");
}

} // namespace

void writeMeshStlAscii(const TriangleMesh &mesh, std::string_view name, ByteSink &sink,
                       const std::function<void(double)> &progress)
{
    checkMeshIndices(mesh);
    writeChecked(mesh, name, sink, progress);
}

void writeMeshStlAsciiFile(const TriangleMesh &mesh, const std::string &path,
                           const ExportEvents &events)
{
    // Checked before the atomic write starts, so a bad mesh throws while path is still untouched.
    checkMeshIndices(mesh);
    writeFileAtomically(path, events.created,
                        [&](ByteSink &sink) { writeChecked(mesh, path, sink, events.progress); });
}
