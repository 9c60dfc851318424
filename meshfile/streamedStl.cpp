/*
 * Writes binary STL records while the mesher is still producing triangles. For each block of
 * corners, make fills one slot of records, and use starts the write of that slot once the previous
 * one has landed, adding up the facets. A mesh delivered in one piece goes through whole instead.
 * The facet total is known only at the end, so the header first carries a zero count that is
 * patched last.
 */
#include "meshfile/streamedStl.h"

#include "output/atomicFile.h"
#include "stl/meshStlBinaryWriter.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

// Every three corners make one facet, so 6 corners give two records. The vector is resized in
// place, which lets a slot reuse its memory from block to block.
void recordsOf(std::span<const MeshVertex> corners, std::vector<char> &out)
{
    out.resize(corners.size() / 3 * kStlRecordSize);
    char *p = out.data();
    for (std::size_t i = 0; i + 2 < corners.size(); i += 3, p += kStlRecordSize)
        putStlRecord(p, corners[i], corners[i + 1], corners[i + 2],
                     meshFacetNormal(corners[i], corners[i + 1], corners[i + 2]));
}

} // namespace

std::uint64_t writeStreamedStlBinary(const HeightField &field, const AdaptiveOptions &options,
                                     ByteSink &sink)
{
    // A binary STL starts with 80 bytes of free text and a 32-bit facet count.
    char header[84];
    std::memset(header, 'a', 80);
    std::memset(header + 80, 0, 4);
    sink.write(header, sizeof header);

    std::uint64_t facets = 0;
    TileOutput output;
    // One block is being written while the next ones are made.
    output.buffers = 8;
    output.held = 1;
    std::vector<std::vector<char>> records(output.buffers);
    // Writes to its own slot alone, so several blocks can be made at the same time.
    output.make = [&](std::span<const MeshVertex> corners, std::size_t slot, int) {
        recordsOf(corners, records[slot]);
    };
    output.use = [&](std::size_t slot) {
        // Waits for the previous block, as one write is in flight at a time. The slot started
        // below must stay untouched until the next finish, which is what held reserves.
        sink.finish();
        facets += records[slot].size() / kStlRecordSize;
        sink.start(records[slot].data(), records[slot].size());
    };
    std::vector<char> whole;
    output.whole = [&](const TriangleMesh &mesh) {
        std::vector<MeshVertex> corners;
        corners.reserve(3 * mesh.triangles.size());
        for (const MeshTriangle &t : mesh.triangles)
            corners.insert(corners.end(),
                           {mesh.vertices[t.a], mesh.vertices[t.b], mesh.vertices[t.c]});
        recordsOf(corners, whole);
        // Set, not added: this mesh is the entire output.
        facets = mesh.triangles.size();
        sink.write(whole.data(), whole.size());
    };
    try {
        meshAdaptiveInOrder(field, options, output);
    } catch (...) {
        // The block in flight points into records: let it land first.
        try {
            // A second failure here is swallowed so that the mesher's own exception is the one the
            // caller sees.
            sink.finish();
        } catch (...) {
        }
        throw;
    }
    sink.finish();
    // The total is complete only now, after the records are out; in writeStreamedStlBinaryFile the
    // throw happens inside the atomic write, so no file is left.
    if (facets > std::numeric_limits<std::uint32_t>::max())
        throw std::runtime_error("The mesh has " + std::to_string(facets) +
                                 " facets, more than a binary STL file can count");
    const auto count = std::uint32_t(facets);
    sink.patch(80, reinterpret_cast<const char *>(&count), 4);
    return facets;
}

std::uint64_t writeStreamedStlBinaryFile(const HeightField &field, const AdaptiveOptions &options,
                                         const std::string &path, const ExportEvents &events)
{
    std::uint64_t facets = 0;
    writeFileAtomically(path, events.created, [&](ByteSink &sink) {
        facets = writeStreamedStlBinary(field, options, sink);
    });
    return facets;
}
