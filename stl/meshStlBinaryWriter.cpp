/*
 * Writes an indexed mesh as binary STL: a header with the facet count, then fixed-size records in
 * blocks. The count comes ahead of the records, so it is taken from the mesh's size up front.
 * writeChecked relies on check having run, which both entry points do first.
 */
#include "stl/meshStlBinaryWriter.h"

#include "output/atomicFile.h"
#include "output/meshWalk.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

// Records are built by copying native floats and integers.
static_assert(std::endian::native == std::endian::little, "binary STL needs a little-endian host");

namespace {

constexpr std::size_t kFacetsPerBlock = 1u << 15; // 1.6 MB

void check(const TriangleMesh &mesh)
{
    // The header's count field has 32 bits; this test is what makes the cast in writeChecked
    // lossless.
    if (mesh.triangles.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::runtime_error("The mesh has " + std::to_string(mesh.triangles.size()) +
                                 " facets, more than a binary STL file can count");
    checkMeshIndices(mesh);
}

void writeChecked(const TriangleMesh &mesh, ByteSink &sink,
                  const std::function<void(double)> &report)
{
    char header[84];
    std::memset(header, 'a', 80);
    const auto count = std::uint32_t(mesh.triangles.size());
    std::memcpy(header + 80, &count, 4);
    // The records follow directly, so 12 triangles give 84 + 12 * 50 = 684 bytes.
    sink.write(header, sizeof header);
    writeMeshFacets(mesh, sink, report, kFacetsPerBlock,
                    [](BlockBuffer &out, const MeshVertex &p1, const MeshVertex &p2,
                       const MeshVertex &p3, const Normal &normal) {
                        // The length is known exactly here, so the space reserved and the space
                        // committed are the same.
                        char *p = out.reserve(kStlRecordSize);
                        putStlRecord(p, p1, p2, p3, normal);
                        out.commit(p + kStlRecordSize);
                    });
}

} // namespace

void writeMeshStlBinary(const TriangleMesh &mesh, ByteSink &sink,
                        const std::function<void(double)> &progress)
{
    check(mesh);
    writeChecked(mesh, sink, progress);
}

void writeMeshStlBinaryFile(const TriangleMesh &mesh, const std::string &path,
                            const ExportEvents &events)
{
    // Has to come before writeFileAtomically, so that a refused mesh leaves path alone.
    check(mesh);
    writeFileAtomically(path, events.created,
                        [&](ByteSink &sink) { writeChecked(mesh, sink, events.progress); });
}
