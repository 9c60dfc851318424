/*
 * Writes a height map as ASCII STL from the filled tables. The facet walk prepares a finished
 * vertex line for each sample of two pixel rows, and facets are then put together by copying those
 * lines. Byte maps also take their normal lines ready-made from a table; other maps compute and
 * format a normal for each facet. Both paths go through one OutputBuffer, which is flushed after
 * the closing name line.
 */
#include "stl/stlAsciiWriter.h"

#include "output/atomicFile.h"
#include "output/heightTexts.h"
#include "output/outputBuffer.h"
#include "stl/facetWalk.h"

#include <cstring>

namespace {

// "    vertex column row height" with CR LF, ready to copy as one block.
struct VertexLine {
    // With the two bytes below, a slot is 48 bytes. The whole array is copied at a fixed size, so
    // text must stay large enough for the longest line.
    char text[46];
    std::uint8_t height;
    std::uint8_t length;
};

constexpr char kVertexPrefix[] = "    vertex ";
constexpr char kOuterLoop[] = "  outer loop\r\n";
constexpr char kFacetEnd[] = "  endloop\r\nendfacet\r\n";

void writeName(OutputBuffer &out, const char *before, std::string_view name, const char *after)
{
    out.append(before, std::strlen(before));
    out.append(name.data(), name.size());
    out.append(after, std::strlen(after));
}

// 16-bit and float maps: "    vertex column row height" with CR LF in a
// larger block, since float heights can be long.
struct DeepVertexLine {
    // Room for two decimals of up to 20 digits, the height, and 4 more characters: two spaces and
    // CR LF.
    char text[sizeof kVertexPrefix + std::size_t{2} * 20 + HeightTexts::kRoom + 4];
    float height;
    std::uint8_t length;
};

// The corners' texts come from the height texts; each facet's unit normal is
// computed from the corners' float heights and formatted.
void writeDeepFacets(const HeightField &map, const FaceIndexTable &faces, OutputBuffer &out,
                     const std::function<void(double)> &progress)
{
    const HeightTexts heights(map);
    auto fillLines = [&](int row, DeepVertexLine *slots) {
        char digits[24];
        // The row number is the same for the whole row, so its digits are made once and copied
        // into each line.
        char *rowEnd = writeDecimal(digits, std::uint64_t(row));
        for (int c = 0; c < faces.width(); ++c) {
            DeepVertexLine &line = slots[c];
            char *p = line.text;
            std::memcpy(p, kVertexPrefix, sizeof kVertexPrefix - 1);
            p = writeDecimal(p + sizeof kVertexPrefix - 1, std::uint64_t(c));
            *p++ = ' ';
            std::memcpy(p, digits, std::size_t(rowEnd - digits));
            p += rowEnd - digits;
            *p++ = ' ';
            const std::size_t index = map.index(c, row);
            p = heights.write(p, index);
            *p++ = '\r', *p++ = '\n';
            // Kept in one byte, so a line may not exceed 255 characters.
            line.length = std::uint8_t(p - line.text);
            // The number is kept beside its text because the normal is computed from it.
            line.height = heights.height(index);
        }
    };
    walkFacetCorners<DeepVertexLine>(faces, fillLines, progress,
                                     [&](const DeepVertexLine &p1, const DeepVertexLine &p2,
                                         const DeepVertexLine &p3, bool first) {
                                         // The flag matters because the corners come in a
                                         // different order. Heights 3, 1, 2 give the direction (2,
                                         // 1, 1) for a first triangle and (1, 2, 1) for a second.
                                         const Normal n = gridFacetNormal(p1.height, p2.height,
                                                                          p3.height, first);
                                         char *p = out.reserve(1024);
                                         std::memcpy(p, "facet normal ", 13);
                                         p = formatFloat(p + 13, n.x);
                                         *p++ = ' ';
                                         p = formatFloat(p, n.y);
                                         *p++ = ' ';
                                         p = formatFloat(p, n.z);
                                         *p++ = '\r', *p++ = '\n';
                                         std::memcpy(p, kOuterLoop, sizeof kOuterLoop - 1);
                                         p += sizeof kOuterLoop - 1;
                                         for (const DeepVertexLine *line : {&p1, &p2, &p3}) {
                                             // Copies the used length only, as the array is sized
                                             // for long float heights and is mostly unused for
                                             // short ones.
                                             std::memcpy(p, line->text, line->length);
                                             p += line->length;
                                         }
                                         std::memcpy(p, kFacetEnd, sizeof kFacetEnd - 1);
                                         out.commit(p + sizeof kFacetEnd - 1);
                                     });
}

} // namespace

// Both tables must be filled from the same map, as FillGridTables does: the columns run up to the
// face table's width but are read from the vertex table's map.
void writeStlAscii(const GridTables &tables, std::string_view name, ByteSink &sink,
                   const std::function<void(double)> &progress)
{
    OutputBuffer out(sink);
    writeName(out, "solid ", name, "\r\n\r\n");

    const VertexTextTable &vertices = tables.vertices;
    const FaceIndexTable &faces = tables.faces;
    const HeightField &map = vertices.map();
    // The normal keys cover height differences from -255 to 255, so only byte maps can use them.
    if (!map.isByte()) {
        writeDeepFacets(map, faces, out, progress);
        writeName(out, "\r\nendsolid ", name, "\r\n");
        out.flush();
        return;
    }
    auto fillLines = [&](int row, VertexLine *slots) {
        const std::uint8_t *heights = map.row(row);
        for (int c = 0; c < faces.width(); ++c) {
            // The line is built in an array sized for the longest text, then only its finished
            // length goes into the slot.
            char text[sizeof kVertexPrefix + VertexTextTable::kMaxText + 2];
            std::memcpy(text, kVertexPrefix, sizeof kVertexPrefix - 1);
            char *end = vertices.format(c, row, text + sizeof kVertexPrefix - 1);
            *end++ = '\r', *end++ = '\n';
            VertexLine &line = slots[c];
            line.length = std::uint8_t(end - text);
            std::memcpy(line.text, text, line.length);
            line.height = heights[c];
        }
    };
    // Lives for the whole export, so each normal is formatted at most once. On flat ground both
    // triangles of a cell have key 255 * 511 + 255 = 130560 and share one line.
    GridNormalLines normals;
    walkFacets<VertexLine>(
        faces, fillLines, progress,
        [&](const VertexLine &p1, const VertexLine &p2, const VertexLine &p3, int key) {
            const GridNormalLines::Line &normal = normals[key];
            // Must cover the full-size copies below, not just the text lengths: 63 + 14 + 3 * 46 +
            // 21 = 236 bytes at most.
            char *p = out.reserve(512);
            // Copies the whole array, a size fixed at compile time, then advances by the real
            // length. Leftover bytes are overwritten by the next piece or lie past the committed
            // end.
            std::memcpy(p, normal.text, sizeof normal.text);
            p += normal.length;
            std::memcpy(p, kOuterLoop, sizeof kOuterLoop - 1);
            p += sizeof kOuterLoop - 1;
            for (const VertexLine *line : {&p1, &p2, &p3}) {
                std::memcpy(p, line->text, sizeof line->text);
                p += line->length;
            }
            std::memcpy(p, kFacetEnd, sizeof kFacetEnd - 1);
            out.commit(p + sizeof kFacetEnd - 1);
        });
    writeName(out, "\r\nendsolid ", name, "\r\n");
    out.flush();
}

void writeStlAsciiFile(GridTables &tables, HeightField map, const std::string &path,
                       const ExportEvents &events)
{
    writeFileAtomically(path, events.created, [&](ByteSink &sink) {
        // The map is given away here and stays in the tables after the export, so this callback
        // has to run just once. The tables must be filled before the writer reads them.
        FillGridTables(tables, std::move(map));
        writeStlAscii(tables, path, sink, events.progress);
    });
}
