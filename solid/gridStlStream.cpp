/*
 * Streams a grid, and for a solid its walls and bottom, as binary STL. The facet count goes into
 * the header first, so the walk and the closure loop must together write exactly that many
 * records. 8-bit maps take normals and heights from tables, while other maps compute them per
 * sample and facet. All records pass through one OutputBuffer, which is flushed last.
 */
#include "solid/gridStlStream.h"

#include "output/outputBuffer.h"
#include "solid/solidBuilder.h"
#include "solid/stlRecords.h"
#include "stl/facetWalk.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kRecordSize = 50;

// A grid sample placed in the frame; the vertex must come out as 12 bytes, since it is copied raw
// into the record.
struct Corner {
    MeshVertex p;
    int height; // the 8-bit level, for the normal table
};

// Grid normals of an 8-bit map in the frame: a facet's normal is
// (a * zScale, b * zScale, pitch) normalised (for square pixels), a and b its key's two height
// differences; the pixel-unit frame gives the grid writers' table. A frame
// that mirrors the rows mirrors the normal's y.
std::unique_ptr<Normal[]> scaledNormals(const ModelFrame &frame)
{
    std::unique_ptr<Normal[]> normals(new Normal[kNormalKeys]);
    const double ySign = frame.northUp ? -1 : 1;
    // Square pixels keep the table's arithmetic; others weigh each slope by
    // the other axis's pitch.
    const bool square = frame.pitchY == frame.pitch;
    // The slopes a / pitch and b / pitchY are multiplied through by both pitches, which leaves the
    // direction unchanged. With pitch 2 and pitchY 3 the weights are 3 and 2, and up is 6.
    const double xWeight = square ? 1 : frame.pitchY;
    const double yWeight = square ? 1 : frame.pitch;
    const double up = square ? frame.pitch : frame.pitch * frame.pitchY;
    // A key packs two differences from -255 to 255 as (a + 255) * 511 + (b + 255). Key 130560
    // gives 255 and remainder 255, so both are 0 and the normal points straight up.
    for (int key = 0; key < kNormalKeys; ++key)
        normals[std::size_t(key)] =
            normalised((key / 511 - 255) * frame.zScale * xWeight,
                       ySign * (key % 511 - 255) * frame.zScale * yWeight, up);
    return normals;
}

// Sample type and mirroring are template arguments, so the inner loops are compiled for each case
// and don't test them per facet.
template <bool Byte, bool Mirrored>
void writeGrid(const HeightField &field, const ModelFrame &frame, OutputBuffer &out,
               const std::function<void(double)> &progress)
{
    FaceIndexTable faces;
    faces.fill(field.width, field.height);
    std::vector<float> columns(std::size_t(field.width));
    for (int c = 0; c < field.width; ++c)
        columns[std::size_t(c)] = frame.x(c);
    // An 8-bit map has only 256 possible heights, so each z is worked out once.
    float levels[256];
    for (int h = 0; h < 256; ++h)
        levels[h] = frame.z(h);
    auto fill = [&](int row, Corner *slots) {
        const float y = frame.y(row);
        for (int c = 0; c < field.width; ++c) {
            if constexpr (Byte) {
                const int h = field.at(c, row);
                slots[c] = {{columns[std::size_t(c)], y, levels[h]}, h};
            } else {
                // The height stays 0 here because this branch takes its normals from the corners
                // and doesn't read the key.
                slots[c] = {{columns[std::size_t(c)], y, frame.z(field.heightAt(c, row))}, 0};
            }
        }
    };
    const std::unique_ptr<Normal[]> normals = Byte ? scaledNormals(frame) : nullptr;
    walkFacets<Corner>(faces, fill, progress,
                       [&](const Corner &p1, const Corner &q2, const Corner &q3, int key) {
                           // Turned over when the frame mirrors, as facingUp does.
                           const Corner &p2 = Mirrored ? q3 : q2;
                           const Corner &p3 = Mirrored ? q2 : q3;
                           char *p = out.reserve(kRecordSize);
                           // The 50 bytes are the normal at 0, corners at 12, 24 and 36, and two
                           // zero attribute bytes at 48. Copying 12 bytes per corner leaves its
                           // height out.
                           if constexpr (Byte) {
                               std::memcpy(p, &normals[std::size_t(key)], 12);
                               std::memcpy(p + 12, &p1.p, 12);
                               std::memcpy(p + 24, &p2.p, 12);
                               std::memcpy(p + 36, &p3.p, 12);
                               p[48] = p[49] = 0;
                           } else {
                               stlBinaryRecord(p, p1.p, p2.p, p3.p);
                           }
                           out.commit(p + kRecordSize);
                       });
}

} // namespace

void writeGridStlBinary(const HeightField &field, const ModelFrame &frame, bool closed,
                        ByteSink &sink, const std::function<void(double)> &progress)
{
    const bool cells = field.width >= 2 && field.height >= 2;
    // Stays empty for an open surface, so it adds nothing to the count and the last loop writes
    // nothing.
    TriangleMesh closure;
    if (closed) {
        requireSolidSize(field);
        closure = gridClosure(field, frame);
    }
    const std::uint64_t gridFacets =
        cells ? 2 * std::uint64_t(field.width - 1) * std::uint64_t(field.height - 1) : 0;
    char header[84];
    // STL puts the facet count in the last 4 of these 84 bytes, so it must be known before any
    // facet is written. A 4 by 3 grid contributes 12.
    stlBinaryHeader(header, gridFacets + closure.triangles.size());
    OutputBuffer out(sink);
    out.append(header, sizeof header);
    if (field.isByte())
        frame.northUp ? writeGrid<true, true>(field, frame, out, progress)
                      : writeGrid<true, false>(field, frame, out, progress);
    else
        frame.northUp ? writeGrid<false, true>(field, frame, out, progress)
                      : writeGrid<false, false>(field, frame, out, progress);
    // These triangles index the closure's own vertices, not the grid's samples, so no index
    // translation is needed.
    for (const MeshTriangle &t : closure.triangles) {
        char *p = out.reserve(kRecordSize);
        stlBinaryRecord(p, closure.vertices[t.a], closure.vertices[t.b], closure.vertices[t.c]);
        out.commit(p + kRecordSize);
    }
    out.flush();
}
