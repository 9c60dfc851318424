/*
 * Writes a height grid as binary STL through an output buffer. The facet count precedes the
 * records, so it is checked and written before any facet is walked. Byte maps then look each
 * normal up by key, while deeper maps compute one per facet; both paths build their records the
 * same way. The file variant fills the caller's tables inside the atomic write and then runs the
 * stream writer on them.
 */
#include "stl/stlBinaryWriter.h"

#include "output/atomicFile.h"
#include "output/outputBuffer.h"
#include "stl/facetWalk.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

// Records are built by copying native floats and integers.
static_assert(std::endian::native == std::endian::little, "binary STL needs a little-endian host");

namespace {

struct Corner {
    // Copied into the record as they stand, so the three floats must stay contiguous.
    float xyz[3];
    int height;
};

// Twelve 4-byte floats make 48 bytes, and the 2-byte attribute brings the record to 50.
constexpr std::size_t kRecordSize = 50;

void checkCount(const FaceIndexTable &faces)
{
    if (faces.triangleCount() > std::numeric_limits<std::uint32_t>::max())
        throw std::runtime_error("The depth map has " + std::to_string(faces.triangleCount()) +
                                 " facets, more than a binary STL file can count");
}

void writeRecord(OutputBuffer &out, const Normal &normal, const float *p1, const float *p2,
                 const float *p3)
{
    // Room for the whole record is reserved at once, so the copies below need no bounds checks;
    // commit takes the end pointer, not a length.
    char *p = out.reserve(kRecordSize);
    std::memcpy(p, &normal, 12);
    std::memcpy(p + 12, p1, 12);
    std::memcpy(p + 24, p2, 12);
    std::memcpy(p + 36, p3, 12);
    p[48] = p[49] = 0;
    out.commit(p + kRecordSize);
}

// 16-bit and float maps: the corners' float heights, each facet's unit
// normal computed from them.
void writeDeepFacets(const HeightField &map, const FaceIndexTable &faces, OutputBuffer &out,
                     const std::function<void(double)> &progress)
{
    struct DeepCorner {
        float xyz[3];
    };
    auto fillCorners = [&](int row, DeepCorner *slots) {
        for (int c = 0; c < faces.width(); ++c)
            slots[c] = {{float(c), float(row), map.heightFloat(c, row)}};
    };
    // The normal comes from the three heights and the flag alone, so columns and rows matter only
    // for the corners written.
    walkFacetCorners<DeepCorner>(
        faces, fillCorners, progress,
        [&](const DeepCorner &p1, const DeepCorner &p2, const DeepCorner &p3, bool first) {
            writeRecord(out, gridFacetNormal(p1.xyz[2], p2.xyz[2], p3.xyz[2], first), p1.xyz,
                        p2.xyz, p3.xyz);
        });
}

} // namespace

void writeStlBinary(const GridTables &tables, ByteSink &sink,
                    const std::function<void(double)> &progress)
{
    const FaceIndexTable &faces = tables.faces;
    // Must come before the cast to 32 bits below, which would silently wrap a larger count.
    checkCount(faces);
    OutputBuffer out(sink);
    char header[84];
    std::memset(header, 'a', 80);
    const std::uint32_t count = std::uint32_t(faces.triangleCount());
    std::memcpy(header + 80, &count, 4);
    out.append(header, sizeof header);

    const HeightField &map = tables.vertices.map();
    if (!map.isByte()) {
        writeDeepFacets(map, faces, out, progress);
        // This path returns early, so it needs its own flush to push the buffered tail to the
        // sink.
        out.flush();
        return;
    }
    auto fillCorners = [&](int row, Corner *slots) {
        const std::uint8_t *heights = map.row(row);
        for (int c = 0; c < faces.width(); ++c)
            slots[c] = {{float(c), float(row), float(heights[c])}, heights[c]};
    };
    const GridNormals normals;
    walkFacets<Corner>(faces, fillCorners, progress,
                       [&](const Corner &p1, const Corner &p2, const Corner &p3, int key) {
                           writeRecord(out, normals[key], p1.xyz, p2.xyz, p3.xyz);
                       });
    out.flush();
}

void writeStlBinaryFile(GridTables &tables, HeightField map, const std::string &path,
                        const ExportEvents &events)
{
    // Refused before anything is created or the tables change.
    FaceIndexTable faces;
    // A local table suffices because the count depends only on the dimensions. They are read here,
    // before map is moved from.
    faces.fill(map.width, map.height);
    checkCount(faces);
    writeFileAtomically(path, events.created, [&](ByteSink &sink) {
        // Moves map away, so this callback can do its work only once. The writer below reads the
        // map back out of the tables.
        FillGridTables(tables, std::move(map));
        writeStlBinary(tables, sink, events.progress);
    });
}
