/*
 * Writes a height grid as OBJ text, formatting each repeated number once and copying it into the
 * lines that need it. The vertices go out row by row from the top left, so a sample's index plus
 * one is its vertex number, and writeFaces relies on exactly that order. writeObj picks the vertex
 * writer by sample depth, and one rowDone callback counts the rows of both passes for the
 * progress.
 */
#include "obj/objWriter.h"

#include "output/atomicFile.h"
#include "output/decimal.h"
#include "output/gridWalk.h"
#include "output/heightTexts.h"
#include "output/outputBuffer.h"
#include "output/rowPairCache.h"
#include "output/textPiece.h"

#include <vector>

namespace {

// Each vertex line is "v " and three pieces formatted once per export or
// per row: "column ", "row " and the height; height(p, index) writes the
// height of sample index with CR LF at p and returns the end.
template <class Height>
void writeVertexLines(const HeightField &map, OutputBuffer &out,
                      const std::function<void()> &rowDone, Height &&height)
{
    char digits[32];
    // Column texts are the same in every row, so they are made once for the whole map.
    std::vector<TextPiece<16>> columns(std::size_t(map.width));
    for (int c = 0; c < map.width; ++c) {
        char *end = writeDecimal(digits, std::uint64_t(c));
        *end++ = ' ';
        columns[std::size_t(c)].assign(digits, end);
    }
    for (int r = 0; r < map.height; ++r) {
        TextPiece<16> row;
        char *end = writeDecimal(digits, std::uint64_t(r));
        *end++ = ' ';
        row.assign(digits, end);
        const std::size_t base = map.index(0, r);
        // Column 12 of row 5 with height 200 becomes "v 12 5 200", put together from three copies.
        for (int c = 0; c < map.width; ++c) {
            char *p = out.reserve(128);
            *p++ = 'v', *p++ = ' ';
            p = columns[std::size_t(c)].copyTo(p);
            p = row.copyTo(p);
            out.commit(height(p, base + std::size_t(c)));
        }
        rowDone();
    }
}

// 8-bit heights: a table of the 256 texts with their CR LF.
void writeVertices(const HeightField &map, OutputBuffer &out, const std::function<void()> &rowDone)
{
    char digits[32];
    // The longest entry, 255 with its CR LF, takes 5 of the 8 characters.
    TextPiece<8> heights[256];
    for (int h = 0; h < 256; ++h) {
        char *end = writeDecimal(digits, std::uint64_t(h));
        *end++ = '\r', *end++ = '\n';
        heights[h].assign(digits, end);
    }
    const std::uint8_t *samples = map.heights.data();
    writeVertexLines(map, out, rowDone,
                     [&](char *p, std::size_t i) { return heights[samples[i]].copyTo(p); });
}

void writeDeepVertices(const HeightField &map, OutputBuffer &out,
                       const std::function<void()> &rowDone)
{
    // Deeper samples take their text from HeightTexts, which adds no line end, so CR LF is
    // appended here.
    const HeightTexts texts(map);
    writeVertexLines(map, out, rowDone, [&](char *p, std::size_t i) {
        p = texts.write(p, i);
        *p++ = '\r', *p++ = '\n';
        return p;
    });
}

// "f a b c": vertex numbers with their trailing space, the last one's
// space turned into CR LF.
void writeFaces(const HeightField &map, OutputBuffer &out, const std::function<void()> &rowDone)
{
    using Number = TextPiece<24>;
    const int width = map.width;
    // A cell touches two neighbouring rows, so the number texts of those two are all that must be
    // kept.
    RowPairCache<Number> numbers(width);
    auto fillNumbers = [&](int row, Number *slots) {
        // The first vertex number of the row: with width 4, row 2 starts at 9. The product is
        // taken in 64 bits so a large map cannot overflow.
        DecimalCounter number(std::uint64_t(row) * std::uint64_t(width) + 1);
        for (int c = 0; c < width; ++c, number.increment()) {
            Number &slot = slots[c];
            slot.assign(number.begin(), number.end());
            // Counted in the length, so copying the piece brings its separator along; 20 digits
            // and a space fit the 24 characters.
            slot.text[slot.length++] = ' ';
        }
    };
    // Takes sample indices from 0; the cached texts already hold the number one higher.
    auto face = [&](char *p, std::int64_t a, std::int64_t b, std::int64_t c) {
        *p++ = 'f', *p++ = ' ';
        p = numbers[a].copyTo(p);
        p = numbers[b].copyTo(p);
        p = numbers[c].copyTo(p);
        // Overwrites the space after the third number, so no line ends in a blank.
        p[-1] = '\r';
        *p++ = '\n';
        return p;
    };
    faceWalk(
        width, map.height,
        [&](int r) {
            // A row is reported when the next one begins, and the last one after the walk. Three
            // sample rows give two rows of cells and so two calls.
            if (r > 0)
                rowDone();
            numbers.moveTo(r, fillNumbers);
        },
        [&](int, int, const CornerCounters &k) {
            // Room for both lines of a cell: each needs at most 2 + 3 * 21 + 1 = 66 characters.
            char *p = out.reserve(256);
            // With width 4 the first cell gives "f 1 2 5" and "f 2 6 5": both share the diagonal
            // from top right to bottom left and turn the same way.
            p = face(p, k.topLeft, k.topRight, k.bottomLeft);
            out.commit(face(p, k.topRight, k.bottomLeft + 1, k.bottomLeft));
        });
    if (map.height > 1)
        rowDone();
}

} // namespace

void writeObj(const HeightField &map, ByteSink &sink, const std::function<void(double)> &progress)
{
    OutputBuffer out(sink);
    // One step for each vertex row and one for each row of cells: 3 rows give 3 + 2 = 5.
    const double steps = 2.0 * map.height - 1;
    int done = 0;
    const std::function<void()> rowDone = [&] {
        if (progress)
            progress(++done / steps);
    };
    if (map.isByte())
        writeVertices(map, out, rowDone);
    else
        writeDeepVertices(map, out, rowDone);
    writeFaces(map, out, rowDone);
    // Text still in the buffer must reach the sink before writeObjFile's atomic write completes.
    out.flush();
}

void writeObjFile(const HeightField &map, const std::string &path, const ExportEvents &events)
{
    writeFileAtomically(path, events.created,
                        [&](ByteSink &sink) { writeObj(map, sink, events.progress); });
}
