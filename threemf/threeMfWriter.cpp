#include "threemf/threeMfWriter.h"

#include "output/decimal.h"
#include "output/facetNormal.h"
#include "output/outputBuffer.h"
#include "parallel/orderedPipeline.h"
#include "threemf/zipPackage.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr char kContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"model\" "
    "ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/></Types>\n";
constexpr char kRelationships[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
    "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/></Relationships>\n";
// Metadata names beyond the core's own need a namespace of their own.
constexpr char kTagNamespace[] = "urn:vardelo:georeference";

// Only what XML requires in text: readers such as lib3mf give entities back
// undecoded, and a WKT is full of quotes.
std::string escapedXml(std::string_view text)
{
    std::string out;
    for (const char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        default: out += ch;
        }
    }
    return out;
}

// The model's text up to its first vertex: info's unit and metadata.
std::string modelHead(const ThreeMfModelInfo &info)
{
    std::string head = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<model unit=\"") +
                       info.unit +
                       "\" xml:lang=\"en-US\" "
                       "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\"";
    if (!info.geoTags.empty())
        head += std::string(" xmlns:vardelo=\"") + kTagNamespace + "\"";
    head += ">\n";
    for (const GeoTag &tag : info.geoTags)
        head += "<metadata name=\"vardelo:" + tag.name + "\">" + escapedXml(tag.value) +
                "</metadata>\n";
    return head + "<resources>\n<object id=\"1\" type=\"model\">\n<mesh>\n<vertices>\n";
}

constexpr char kModelMiddle[] = "</vertices>\n<triangles>\n";
constexpr char kModelTail[] = "</triangles>\n</mesh>\n</object>\n</resources>\n"
                              "<build>\n<item objectid=\"1\"/>\n</build>\n</model>\n";

// Pieces of about 3 MB of text: many per core, few enough to stay cheap.
constexpr std::size_t kPerPiece = 1 << 16;
// The longest vertex or triangle line, and the longest literal text.
constexpr std::size_t kRoomPerItem = 3 * kMaxFloatText + 40;
static_assert(kRoomPerItem * kPerPiece > 1024, "the literal pieces fit");
// Fastest deflate: the text repeats itself so much that it still shrinks 6-fold.
constexpr int kLevel = 1;

// One piece of the model's text: literal text, or a range of vertices or
// triangles.
struct Piece {
    // Text pieces use the text pointer and leave the range at 0; the other kinds use the half-open
    // range begin to end and leave the pointer null.
    enum Kind { Text, Vertices, Triangles } kind;
    const char *text;
    std::size_t begin, end;
    // Set just for the closing literal, where the deflate stream must end.
    bool last;
};

struct Deflated {
    std::string bytes;
    // The CRC and length are those of the text before deflating, which the archive needs to
    // describe the joined entry.
    std::uint32_t crc = 0;
    std::uint64_t length = 0;
};

// What each thread reuses from piece to piece: no allocation or clearing
// of megabytes per piece.
struct Workspace {
    std::vector<MeshVertex> vertices = std::vector<MeshVertex>(kPerPiece);
    std::vector<MeshTriangle> triangles = std::vector<MeshTriangle>(kPerPiece);
    std::unique_ptr<char[]> text{new char[kPerPiece * kRoomPerItem]};
    std::size_t length = 0;
};

// Writes the piece from the start of the workspace's buffer, overwriting the previous one, and
// leaves its size in work.length for deflatePiece. The buffer is not null-terminated.
void formatPiece(const MeshSource &mesh, const Piece &piece, Workspace &work)
{
    char *const start = work.text.get();
    char *p = start;
    auto copy = [&p](const char *literal, std::size_t n) {
        std::memcpy(p, literal, n);
        p += n;
    };
    const std::size_t n = piece.end - piece.begin;
    if (piece.kind == Piece::Text) {
        copy(piece.text, std::strlen(piece.text));
    } else if (piece.kind == Piece::Vertices) {
        // The range is copied to the front of the thread's array, so the loop counts from 0; it
        // fits because piecesOf makes no range longer than kPerPiece.
        mesh.vertices(piece.begin, piece.end, work.vertices.data());
        for (std::size_t i = 0; i < n; ++i) {
            const MeshVertex &v = work.vertices[i];
            copy("<vertex x=\"", 11);
            p = formatFloat(p, v.x);
            copy("\" y=\"", 5);
            p = formatFloat(p, v.y);
            copy("\" z=\"", 5);
            p = formatFloat(p, v.z);
            copy("\"/>\n", 4);
        }
    } else {
        mesh.triangles(piece.begin, piece.end, work.triangles.data());
        for (std::size_t i = 0; i < n; ++i) {
            const MeshTriangle &t = work.triangles[i];
            copy("<triangle v1=\"", 14);
            p = writeDecimal(p, t.a);
            copy("\" v2=\"", 6);
            p = writeDecimal(p, t.b);
            copy("\" v3=\"", 6);
            p = writeDecimal(p, t.c);
            copy("\"/>\n", 4);
        }
    }
    work.length = std::size_t(p - start);
}

// Raw deflate of the text on its own; a piece that is not the last ends on
// a byte boundary without closing the stream, so the pieces concatenate.
void deflatePiece(const Workspace &work, bool last, Deflated &out)
{
    const auto *text = reinterpret_cast<const Bytef *>(work.text.get());
    out.length = work.length;
    out.crc = std::uint32_t(crc32(0, text, uInt(work.length)));
    z_stream z{};
    const int started = deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // Its state is an allocation: failing it is running out of memory, and
    // is reported as such.
    if (started == Z_MEM_ERROR)
        throw std::bad_alloc();
    if (started != Z_OK)
        throw std::runtime_error("zlib cannot start deflating");
    const std::size_t room = deflateBound(&z, uLong(work.length)) + 64;
    if (out.bytes.size() < room)
        out.bytes.resize(room);
    z.next_in = const_cast<Bytef *>(text);
    z.avail_in = uInt(work.length);
    z.next_out = reinterpret_cast<Bytef *>(out.bytes.data());
    z.avail_out = uInt(out.bytes.size());
    const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool done = last ? result == Z_STREAM_END : result == Z_OK && z.avail_in == 0;
    const std::size_t used = out.bytes.size() - z.avail_out;
    deflateEnd(&z);
    if (!done)
        throw std::runtime_error("zlib could not deflate a piece of the model");
    out.bytes.resize(used);
}

// A mesh held whole.
class HeldMesh : public MeshSource {
public:
    explicit HeldMesh(const TriangleMesh &mesh) : m_mesh(mesh) {}
    std::size_t vertexCount() const override { return m_mesh.vertices.size(); }
    std::size_t triangleCount() const override { return m_mesh.triangles.size(); }
    void vertices(std::size_t begin, std::size_t end, MeshVertex *out) const override
    {
        std::copy(m_mesh.vertices.begin() + std::ptrdiff_t(begin),
                  m_mesh.vertices.begin() + std::ptrdiff_t(end), out);
    }
    void triangles(std::size_t begin, std::size_t end, MeshTriangle *out) const override
    {
        std::copy(m_mesh.triangles.begin() + std::ptrdiff_t(begin),
                  m_mesh.triangles.begin() + std::ptrdiff_t(end), out);
    }

private:
    // Not owned: the mesh must outlive this object and stay unchanged while workers copy from it.
    const TriangleMesh &m_mesh;
};

std::vector<Piece> piecesOf(const MeshSource &mesh, const char *head)
{
    std::vector<Piece> pieces{{Piece::Text, head, 0, 0, false}};
    const std::size_t vertices = mesh.vertexCount(), triangles = mesh.triangleCount();
    for (std::size_t i = 0; i < vertices; i += kPerPiece)
        pieces.push_back({Piece::Vertices, nullptr, i, std::min(i + kPerPiece, vertices), false});
    pieces.push_back({Piece::Text, kModelMiddle, 0, 0, false});
    for (std::size_t i = 0; i < triangles; i += kPerPiece)
        pieces.push_back({Piece::Triangles, nullptr, i, std::min(i + kPerPiece, triangles), false});
    pieces.push_back({Piece::Text, kModelTail, 0, 0, true});
    return pieces;
}

// At least the model entry's size, as text and deflated: the longest
// vertex and triangle lines, and what deflate may add (under 0.04 % and a
// few bytes per piece, as zlib bounds it; a margin above that here).
std::uint64_t modelSizeBound(const MeshSource &mesh, std::size_t pieces, std::size_t head)
{
    const std::uint64_t vertices = mesh.vertexCount(), triangles = mesh.triangleCount();
    std::uint64_t digits = 1;
    for (std::uint64_t n = vertices; n >= 10; n /= 10)
        ++digits;
    const std::uint64_t vertexLine = 25 + 3 * std::uint64_t(kMaxFloatText),
                        triangleLine = 30 + 3 * digits;
    const std::uint64_t text = head + sizeof kModelMiddle + sizeof kModelTail +
                               vertices * vertexLine + triangles * triangleLine;
    return text + text / 1024 + std::uint64_t(pieces) * 128;
}

} // namespace

void writeThreeMf(const TriangleMesh &mesh, ByteSink &sink,
                  const std::function<void(double)> &progress, int threads,
                  const ThreeMfModelInfo &info)
{
    writeThreeMf(HeldMesh(mesh), sink, progress, threads, info);
}

void writeThreeMf(const MeshSource &mesh, ByteSink &sink,
                  const std::function<void(double)> &progress, int threads,
                  const ThreeMfModelInfo &info)
{
    if (threads <= 0)
        threads = parallel::hardwareThreads();
    const std::string head = modelHead(info);
    if (head.size() + 1 > kRoomPerItem * kPerPiece)
        throw std::invalid_argument("the 3MF model's metadata is too long");
    const std::vector<Piece> pieces = piecesOf(mesh, head.c_str());
    OutputBuffer out(sink);
    ZipPackage zip(out);
    zip.addStored("[Content_Types].xml", kContentTypes);
    zip.addStored("_rels/.rels", kRelationships);
    zip.beginDeflated("3D/3dmodel.model", modelSizeBound(mesh, pieces.size(), head.size() + 1));
    // Workers format and deflate pieces ahead of the writer, at most a
    // window of them; this thread appends each in order as it is ready, so
    // the disk and the workers never wait for a whole batch.
    const std::size_t window = std::size_t(threads) * 4;
    std::vector<Deflated> slots(window);
    // Each worker's own text space, made on its first piece: only as many
    // as there are threads running.
    std::vector<std::unique_ptr<Workspace>> spaces(std::size_t(threads) + 1);
    std::size_t written = 0;
    parallel::makeInOrder(
        pieces.size(), threads, window, 0,
        [&](std::size_t k, std::size_t slot, int worker) {
            std::unique_ptr<Workspace> &space = spaces[std::size_t(worker)];
            if (!space)
                space = std::make_unique<Workspace>();
            formatPiece(mesh, pieces[k], *space);
            deflatePiece(*space, pieces[k].last, slots[slot]);
        },
        [&](std::size_t, std::size_t slot) {
            const Deflated &piece = slots[slot];
            zip.addPiece(piece.bytes, piece.crc, piece.length);
            ++written;
            if (progress)
                progress(double(written) / double(pieces.size()));
        });
    zip.endDeflated();
    zip.finish();
    out.flush();
}
