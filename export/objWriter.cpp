/*
 * Turns a height grid into OBJ text: a v line for each sample in row order, then two f lines for
 * each grid cell faceWalk visits. Both passes write into one OutputBuffer through reserve and
 * commit, so the text streams to the sink. Face lines copy their vertex numbers from slots of
 * ready digits instead of formatting them for each corner.
 */
#include "objWriter.h"

#include "atomicFile.h"
#include "decimal.h"
#include "gridWalk.h"
#include "outputBuffer.h"
#include "rowPairCache.h"
#include "vertexTextTable.h"

#include <cstring>

namespace {

// A vertex number's digits, copied as a whole block into the output.
struct NumberSlot {
    char text[23];
    std::uint8_t length;
};

} // namespace

void writeObj(const DepthMap &map, ByteSink &sink, const std::function<void(double)> &progress)
{
    OutputBuffer out(sink);
    const int width = map.width, height = map.height;
    // One step for each vertex row and one for each face row: 3 rows give 3 + 2 = 5.
    const double steps = 2.0 * height - 1;
    int done = 0;
    auto step = [&] {
        if (progress)
            progress(++done / steps);
    };

    for (int r = 0; r < height; ++r) {
        const std::uint8_t *heights = map.row(r);
        for (int c = 0; c < width; ++c) {
            char *p = out.reserve(64);
            *p++ = 'v', *p++ = ' ';
            p = writeVertexText(p, c, r, heights[c]);
            *p++ = '\r', *p++ = '\n';
            out.commit(p);
        }
        step();
    }

    RowPairCache<NumberSlot> numbers(width);
    auto fillNumbers = [&](int row, NumberSlot *slots) {
        // OBJ counts vertices from 1: at width 4, row 2 starts at 9.
        const std::uint64_t first = std::uint64_t(row) * std::uint64_t(width) + 1;
        for (int c = 0; c < width; ++c)
            slots[c].length = std::uint8_t(writeDecimal(slots[c].text, first + std::uint64_t(c)) - slots[c].text);
    };
    auto face = [&](char *p, std::int64_t a, std::int64_t b, std::int64_t c) {
        *p++ = 'f', *p++ = ' ';
        for (const NumberSlot *slot : {&numbers[a], &numbers[b], &numbers[c]}) {
            // The fixed size copies past the digits; the cursor moves only by length, so the next
            // write covers the excess.
            std::memcpy(p, slot->text, sizeof slot->text);
            p += slot->length;
            *p++ = ' ';
        }
        p[-1] = '\r';
        *p++ = '\n';
        return p;
    };
    faceWalk(
        width, height,
        [&](int r) {
            if (r > 0)
                step();
            numbers.moveTo(r, fillNumbers);
        },
        [&](int, int, const CornerCounters &k) {
            char *p = out.reserve(256);
            p = face(p, k.topLeft, k.topRight, k.bottomLeft);
            // Turns the same way as the first triangle, with bottomLeft + 1 as the fourth corner.
            p = face(p, k.topRight, k.bottomLeft + 1, k.bottomLeft);
            out.commit(p);
        });
    // A face row is reported when the next one begins, so the last needs its own step.
    if (height > 1)
        step();
    out.flush();
}

void writeObjFile(const DepthMap &map, const std::string &path, const ExportEvents &events)
{
    writeFileAtomically(path, events.created, [&](ByteSink &sink) { writeObj(map, sink, events.progress); });
}
