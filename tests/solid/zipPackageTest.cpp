// The zip layout of 3MF packages: a streamed entry laid out for ZIP64 (its
// size bound past 4 GiB) but small, and one laid out plain, both read back
// by lib3mf and the outside clients. The ZIP64 sizes themselves are soaked
// by tests/soak/zip64Soak.py.
#include "threemf/zipPackage.h"
#include "output/outputBuffer.h"
#include "tests/support/meshFileReader.h"
#include "tests/support/scratchFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A package names a content type for its parts by extension; rels and model are the two extensions
// package() uses.
const std::string kTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"model\" "
    "ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/></Types>\n";
// Readers find the model through this relationship, so Target must be the name given to
// beginDeflated, with a leading slash.
const std::string kRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
    "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/></Relationships>\n";
// A tetrahedron, in two pieces of text.
const std::string kModel[2] = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<model unit=\"millimeter\" xml:lang=\"en-US\" "
    "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n<resources>\n"
    "<object id=\"1\" type=\"model\">\n<mesh>\n<vertices>\n<vertex x=\"0\" y=\"0\" z=\"0\"/>\n"
    "<vertex x=\"1\" y=\"0\" z=\"0\"/>\n<vertex x=\"0\" y=\"1\" z=\"0\"/>\n",
    "<vertex x=\"0\" y=\"0\" z=\"1\"/>\n</vertices>\n<triangles>\n"
    "<triangle v1=\"0\" v2=\"2\" v3=\"1\"/>\n<triangle v1=\"0\" v2=\"1\" v3=\"3\"/>\n"
    "<triangle v1=\"1\" v2=\"2\" v3=\"3\"/>\n<triangle v1=\"0\" v2=\"3\" v3=\"2\"/>\n"
    "</triangles>\n</mesh>\n</object>\n</resources>\n<build>\n<item objectid=\"1\"/>\n"
    "</build>\n</model>\n"};

// Raw deflate of one piece; all but the last end on a byte boundary.
std::string deflated(const std::string &text, bool last)
{
    // Zeroed, so that zlib uses its own allocator.
    z_stream z{};
    // The negative window size asks for raw deflate, without zlib's header and checksum: a zip
    // entry keeps its CRC elsewhere.
    EXPECT_EQ(deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The spare 64 bytes leave room for the empty block that a sync flush adds.
    std::string out(deflateBound(&z, uLong(text.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    // A sync flush ends with an empty stored block and does not mark the stream as finished, so
    // the next piece can follow directly. Only Z_FINISH sets the final-block bit, hence
    // Z_STREAM_END for the last piece. Each piece has its own z_stream and refers to no text
    // before it.
    EXPECT_EQ(deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH), last ? Z_STREAM_END : Z_OK);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

std::string package(std::uint64_t sizeBound)
{
    StringSink sink;
    OutputBuffer out(sink);
    ZipPackage zip(out);
    zip.addStored("[Content_Types].xml", kTypes);
    zip.addStored("_rels/.rels", kRels);
    // The bound is given before any data, when the real size is still unknown; the layout has to
    // be chosen from it.
    zip.beginDeflated("3D/3dmodel.model", sizeBound);
    // Each CRC starts again from 0 and covers one piece's uncompressed text, so the raw size goes
    // with it: joining CRCs takes the length of the later piece.
    for (int k = 0; k < 2; ++k)
        zip.addPiece(deflated(kModel[k], k == 1),
                     std::uint32_t(crc32(0, reinterpret_cast<const Bytef *>(kModel[k].data()),
                                         uInt(kModel[k].size()))),
                     kModel[k].size());
    zip.endDeflated();
    zip.finish();
    // Bytes still held in the buffer would be missing from the sink.
    out.flush();
    return sink.bytes;
}

// The central directory's entries: each one's extra field length.
std::vector<std::uint16_t> directoryExtras(const std::string &zip)
{
    std::vector<std::uint16_t> extras;
    // Every match of the signature counts as an entry, so the stored and deflated data must not
    // contain these four bytes. The extra field's length is the two bytes at offset 30,
    // little-endian, read in the host's order.
    for (std::size_t at = zip.find("PK\x01\x02"); at != std::string::npos;
         at = zip.find("PK\x01\x02", at + 4)) {
        std::uint16_t extra = 0;
        std::memcpy(&extra, zip.data() + at + 30, 2);
        extras.push_back(extra);
    }
    return extras;
}

struct LayoutCase {
    const char *name;
    std::uint64_t sizeBound;
};

class ZipLayout : public ScratchFolder, public testing::WithParamInterface<LayoutCase> {};

TEST_P(ZipLayout, ASmallModelEntryReadsBackInEveryClientWithAPlainDirectory)
{
    const std::string file = path("tetrahedron.3mf");
    write(file, package(GetParam().sizeBound));
    const ReadMesh mesh = readThreeMf(file); // lib3mf, assimp, zipfile, unzip -t
    EXPECT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.triangles.size(), 4u);
    // One zero for each of the three entries: with sizes this small, the directory needs no ZIP64
    // field, whatever bound the entry was begun with.
    EXPECT_EQ(directoryExtras(read(file)), (std::vector<std::uint16_t>{0, 0, 0}));
}

// The middle two lie on either side of the switch. 0xffffffff in a 32-bit size field is the mark
// for ZIP64, so 0xfffffffe is the largest size that can be written plainly.
INSTANTIATE_TEST_SUITE_P(Bounds, ZipLayout,
                         testing::Values(LayoutCase{"Plain", 4096},
                                         LayoutCase{"JustUnder4GiB", 0xfffffffeu},
                                         LayoutCase{"LaidOutForZip64At4GiB", 0xffffffffu},
                                         LayoutCase{"LaidOutForZip64", 5ull << 30}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ZipEntry, PastItsBoundIsRefusedNotWritten)
{
    StringSink sink;
    OutputBuffer out(sink);
    ZipPackage zip(out);
    zip.beginDeflated("big", 100);
    // The 4 GiB are only claimed: 16 bytes are passed, but the stated raw size is past the bound
    // of 100. The bytes need not be valid deflate data.
    EXPECT_THROW(zip.addPiece(std::string(16, 'x'), 0, 0x100000000ull), std::logic_error);
}

} // namespace
