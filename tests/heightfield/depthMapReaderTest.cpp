// The opener on every format it reads: 8-bit pictures give the samples Qt's
// decoders gave (the red channel), TIFF layouts libtiff writes give their
// first plane, files shorter than their header are refused as truncated
// before their samples are allocated, and pipes, FIFOs, standard input and
// names that are not UTF-8 are read.
#include "heightfield/depthMapReader.h"
#include "image/imageIOVideo.h"
#include "tests/support/sanitizerBuild.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Checks readDepthMap by writing files in many formats and comparing what it returns, or the
// message it throws, with a known answer. For 8-bit pictures the answer is Qt's decode of the same
// file; for TIFF it is the formula that produced the samples; for damaged files it is a word in
// the error. The tests that write files derive from this fixture, which gives each test its own
// temporary directory and removes it afterwards. Helpers build file bytes by hand where Qt does
// not write the layout. Child processes are used where a test must change process-wide state, such
// as the memory cap or standard input.
class Scratch : public testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the six X characters in place with the name
        // it chose.
        char name[] = "/tmp/vardelo-readers-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        // Set only once the directory exists, so TearDown does not act on the unfilled template
        // name.
        dir = name;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string &name) const { return (dir / name).string(); }
    fs::path dir;
};

void writeBytes(const std::string &path, const std::string &bytes)
{
    // The stream is a temporary and closes at the end of this statement, so the bytes are in the
    // file before a reader opens it. Binary mode keeps them unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Turns the outcome of an action into text the tests can search. Only exceptions derived from
// std::exception are caught; a normal return gives "no error", so a search for a reason then
// fails.
std::string errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        return error.what();
    }
    return "no error";
}

// Odd sizes, so every row has padding; all 256 levels in each channel.
QImage colourfulPicture()
{
    // A row of 37 pixels takes 111 bytes at 24 bits, padded to 112 in a BMP. Since x + y is at
    // most 58, alpha runs from 255 down to 197, so no pixel is transparent.
    QImage picture(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y,
                             qRgba((x * 7 + y * 13) % 256, (x * 3 + y * 29) % 256,
                                   (x * 11 + y * 5) % 256, 255 - (x + y) % 256));
    return picture;
}

// ---------------------------------------------------------------------------
// 8-bit pictures: the same samples as Qt's decoders, the program's old path.

struct PictureCase {
    const char *name;      // file name: its suffix picks Qt's writer
    QImage::Format format; // what the picture is converted to before writing
    int quality;           // for JPEG
};

void PrintTo(const PictureCase &c, std::ostream *out) { *out << c.name; }

// Takes the directory from Scratch and the parameter from WithParamInterface, since Scratch
// already derives from testing::Test.
class SameAsQt : public Scratch, public testing::WithParamInterface<PictureCase> {};

TEST_P(SameAsQt, TheFirstChannelAsQtDecodesIt)
{
    const PictureCase c = GetParam();
    const std::string file = path(c.name);
    QImage picture = colourfulPicture().convertToFormat(c.format);
    QImageWriter writer(QString::fromStdString(file));
    // Quality 0 in the table means that the writer keeps its default.
    if (c.quality > 0)
        writer.setQuality(c.quality);
    ASSERT_TRUE(writer.write(picture)) << writer.errorString().toStdString();

    // Both sides decode the same file. The expected heights come from Qt's decode and not from the
    // picture drawn above, so what JPEG compression or a palette conversion loses does not count
    // as a difference.
    const HeightField map = readDepthMap(file);
    const HeightField expected = depthMapFromBitmap(loadBitmap(QString::fromStdString(file)));
    ASSERT_EQ(map.depth, SampleDepth::U8);
    ASSERT_EQ(map.width, expected.width);
    ASSERT_EQ(map.height, expected.height);
    EXPECT_EQ(map.heights, expected.heights);
}

INSTANTIATE_TEST_SUITE_P(
    Readers, SameAsQt,
    testing::Values(PictureCase{"rgb.bmp", QImage::Format_RGB32, 0},
                    PictureCase{"argb.bmp", QImage::Format_ARGB32, 0},
                    PictureCase{"palette.bmp", QImage::Format_Indexed8, 0},
                    PictureCase{"mono.bmp", QImage::Format_Mono, 0},
                    PictureCase{"grey.png", QImage::Format_Grayscale8, 0},
                    PictureCase{"rgb.png", QImage::Format_RGB32, 0},
                    PictureCase{"rgba.png", QImage::Format_ARGB32, 0},
                    PictureCase{"palette.png", QImage::Format_Indexed8, 0},
                    PictureCase{"mono.png", QImage::Format_Mono, 0},
                    PictureCase{"colour.jpg", QImage::Format_RGB32, 90},
                    PictureCase{"grey.jpg", QImage::Format_Grayscale8, 75},
                    PictureCase{"grey.tif", QImage::Format_Grayscale8, 0},
                    PictureCase{"rgb.tif", QImage::Format_RGB32, 0},
                    PictureCase{"palette.tif", QImage::Format_Indexed8, 0},
                    PictureCase{"mono.tif", QImage::Format_Mono, 0},
                    PictureCase{"grey.pgm", QImage::Format_Grayscale8, 0},
                    PictureCase{"rgb.ppm", QImage::Format_RGB32, 0},
                    PictureCase{"mono.pbm", QImage::Format_Mono, 0},
                    // Formats of Qt's plug-ins alone come through the picture module.
                    PictureCase{"rgba.ico", QImage::Format_ARGB32, 0},
                    PictureCase{"rgb.webp", QImage::Format_RGB32, 101}),
    [](const auto &info) {
        // GoogleTest does not accept a dot in a test name, so "rgb.bmp" becomes "rgb_bmp". The
        // suffix stays in, because "rgb.png" and others share the stem. Every file name in the
        // table needs a dot for this to work.
        std::string name = info.param.name;
        name[name.find('.')] = '_';
        return name;
    });

// An RGBA TIFF gives the red it stores, whatever its alpha (Qt's decoder
// premultiplied it: 200 at alpha 128 came back as 199, any red at alpha 0 as 0).
TEST_F(Scratch, AnRgbaTiffGivesTheRedItStores)
{
    const QImage picture = colourfulPicture();
    ASSERT_TRUE(picture.save(QString::fromStdString(path("rgba.tif"))));
    const HeightField map = readDepthMap(path("rgba.tif"));
    // Counts mismatches so that a failure gives one line and not up to 37 * 23 = 851. The
    // reference is the picture in memory, not Qt's decode of the file.
    int wrong = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            wrong += map.at(x, y) != qRed(picture.pixel(x, y));
    EXPECT_EQ(wrong, 0);
}

// Layouts Qt does not write: hand-made bytes, still the samples Qt reads.
struct BytesCase {
    const char *name;
    // The whole file, header included.
    std::string bytes;
};

void PrintTo(const BytesCase &c, std::ostream *out) { *out << c.name; }

// Writes the lowest bytes of value, least significant first: le(40, 4) gives 28 00 00 00 in
// hexadecimal. Bits above the requested bytes are dropped.
std::string le(std::uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xff);
    return out;
}

// A 3 x 2 BMP of the bit count and compression, rows as given (padded).
std::string bmp(int bits, std::uint32_t compression, const std::string &masks,
                const std::string &rows, int height = 2, std::uint32_t colours = 0)
{
    // The 40-byte BMP information header, followed by masks, which holds either channel masks or a
    // palette. A negative height marks rows stored from the top; cast to unsigned, -2 becomes
    // fffffffe, the same bits as the signed field needs. The caller must pad each row in rows to a
    // multiple of 4 bytes.
    const std::string info = le(40, 4) + le(3, 4) + le(std::uint32_t(height), 4) + le(1, 2) +
                             le(std::uint32_t(bits), 2) + le(compression, 4) +
                             le(std::uint32_t(rows.size()), 4) + le(2835, 4) + le(2835, 4) +
                             le(colours, 4) + le(0, 4) + masks;
    // The pixels start after the 14-byte file header, the information header and the masks. For
    // the 5-6-5 case with three 4-byte masks that is 14 + 40 + 12 = 66.
    const std::uint32_t offset = 14 + std::uint32_t(info.size());
    return "BM" + le(offset + std::uint32_t(rows.size()), 4) + le(0, 4) + le(offset, 4) + info +
           rows;
}

// Same comparison as SameAsQt, but the file is given as bytes and not written by Qt.
class SameAsQtBytes : public Scratch, public testing::WithParamInterface<BytesCase> {};

TEST_P(SameAsQtBytes, TheFirstChannelAsQtDecodesIt)
{
    const BytesCase c = GetParam();
    const std::string file = path(c.name);
    writeBytes(file, c.bytes);
    const HeightField map = readDepthMap(file);
    const HeightField expected = depthMapFromBitmap(loadBitmap(QString::fromStdString(file)));
    ASSERT_EQ(map.width, expected.width);
    ASSERT_EQ(map.height, expected.height);
    EXPECT_EQ(map.heights, expected.heights);
}

// Strings with zero bytes are built with an explicit length, as a plain literal would end at the
// first zero. The length has to be changed along with the bytes. In the 16-bit BMP cases three
// pixels take 6 bytes, and the closing le(0, 2) pads each row to 8.
INSTANTIATE_TEST_SUITE_P(
    Readers, SameAsQtBytes,
    testing::Values(
        BytesCase{"maxval100.pgm", "P5 6 2 100\n" + std::string("\0\1\x31\x32\x63\x64\x65\xc8"
                                                                "\xff\x10\x20\x30",
                                                                12)},
        BytesCase{"plain.pgm", "P2\n# a comment\n3 2\n15\n0 1 7\n8 14 15\n"},
        BytesCase{"plain.ppm", "P3 2 2 100 10 20 30 100 0 0 55 1 2 99 3 4\n"},
        BytesCase{"plain.pbm", "P1 3 2\n0 1 0\n1 1 0\n"},
        BytesCase{"maxval1.pgm", std::string("P5 3 1 1\n\0\1\1", 12)},
        BytesCase{"rgb555.bmp", bmp(16, 0, "",
                                    le(0x7c00, 2) + le(0x0421, 2) + le(0x3def, 2) + le(0, 2) +
                                        le(0x001f, 2) + le(0x5294, 2) + le(0x7fff, 2) + le(0, 2))},
        BytesCase{"rgb565.bmp", bmp(16, 3, le(0xf800, 4) + le(0x07e0, 4) + le(0x001f, 4),
                                    le(0xf800, 2) + le(0x0821, 2) + le(0x7bef, 2) + le(0, 2) +
                                        le(0x001f, 2) + le(0xa534, 2) + le(0xffff, 2) + le(0, 2))},
        BytesCase{"bgrx.bmp", bmp(32, 0, "",
                                  le(0x00102030, 4) + le(0xff405060, 4) + le(0x00708090, 4) +
                                      le(0x00a0b0c0, 4) + le(0x00d0e0f0, 4) + le(0x00ffffff, 4))},
        BytesCase{"topdown.bmp",
                  bmp(24, 0, "",
                      std::string("\1\2\3\4\5\6\7\x08\x09\0\0\0\x0a\x0b\x0c\x0d\x0e\x0f"
                                  "\x10\x11\x12\0\0\0",
                                  24),
                      -2)},
        BytesCase{"rle8.bmp", bmp(8, 1, le(0x00000000, 4) + le(0x00ffffff, 4) + le(0x00808080, 4),
                                  std::string("\3\1\0\0\2\2\1\0\0\1", 10), 2, 3)},
        // TGA has no signature: the picture module reads it, told by its suffix.
        BytesCase{"rgb.tga", std::string("\0\0\2\0\0\0\0\0\0\0\0\0\2\0\2\0\x18\x20", 18) +
                                 "\7\x63\x0a\7\x63\x14\7\x63\x1e\7\x63\x28" + std::string(8, '\0') +
                                 std::string("TRUEVISION-XFILE.\0", 18)}),
    [](const auto &info) {
        std::string name = info.param.name;
        name[name.find('.')] = '_';
        return name;
    });

// ---------------------------------------------------------------------------
// TIFF layouts: the first channel or plane, at its depth, or a clear refusal.

struct TiffLayout {
    const char *name;
    // Bits per sample, a SAMPLEFORMAT_ value, samples per pixel and a PLANARCONFIG_ value, passed
    // to libtiff as they are.
    std::uint16_t bits, format, samples, planar;
    std::uint32_t tile; // 0 for strips
};

void PrintTo(const TiffLayout &c, std::ostream *out) { *out << c.name; }

// Neither side is a multiple of the 16-pixel tile: 40 = 2 * 16 + 8 and 36 = 2 * 16 + 4, so the
// tiled cases have 3 x 3 tiles, cut off at the right and bottom. The sides differ, so swapped axes
// show too.
constexpr int kTiffWidth = 40, kTiffHeight = 36;

// The sample of channel c at (x, y), as a double the layout can hold.
double sampleValue(const TiffLayout &t, int x, int y, int c)
{
    // A whole number from 0 to 250. The term c * 53 sets the channels apart: at (0, 0) channel 0
    // gives 0 and channel 1 gives 53, so taking the wrong plane is noticed.
    const double v = (x * 37 + y * 101 + c * 53) % 251;
    // For channel 0 this runs from -20 to 42.5 in steps of 1/4, so negative heights and fractions
    // are covered and each value is exact in half, single and double precision.
    if (t.format == SAMPLEFORMAT_IEEEFP)
        return v / 4 - 20 + c;
    // Multiplying by 257 puts v in both bytes of a 16-bit sample, and c then changes the low one.
    // The largest v gives 250 * 257 = 64250, which leaves room for c.
    return t.bits == 8 ? v : v * 257 + c;
}

void storeSample(const TiffLayout &t, double value, std::uint8_t *out)
{
    // Must come before the plain 16-bit branch, which looks at the bit count alone and would store
    // an integer.
    if (t.format == SAMPLEFORMAT_IEEEFP && t.bits == 16) {
        // Values are multiples of 1/4 below 64: exact in half precision.
        const float f = float(value);
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        // Moves the sign to bit 15, lowers the exponent by 127 - 15 = 112 and keeps the top 10
        // mantissa bits. For -20 the single is c1a00000: exponent 131 becomes 19 and the result is
        // cd00. Zero is handled apart, because its exponent field of 0 would wrap below zero. The
        // smallest other magnitude, 0.25, has exponent 125 - 112 = 13, so no subnormal arises.
        const std::uint16_t half =
            f == 0 ? std::uint16_t(bits >> 16)
                   : std::uint16_t((bits >> 16 & 0x8000) | ((((bits >> 23) & 0xff) - 112) << 10) |
                                   ((bits >> 13) & 0x3ff));
        std::memcpy(out, &half, 2);
    } else if (t.format == SAMPLEFORMAT_IEEEFP && t.bits == 32) {
        const float f = float(value);
        std::memcpy(out, &f, 4);
    } else if (t.format == SAMPLEFORMAT_IEEEFP) {
        std::memcpy(out, &value, 8);
    } else if (t.bits == 8) {
        *out = std::uint8_t(value);
    } else if (t.bits == 16) {
        const auto s = std::uint16_t(value);
        // Copied as bytes, since out points into a byte buffer; the sample is in the byte order of
        // the machine, which is what libtiff expects from its caller.
        std::memcpy(out, &s, 2);
    } else {
        const auto s = std::uint32_t(value);
        std::memcpy(out, &s, 4);
    }
}

// Returns void because the ASSERT_ macros need that. A failed assertion ends only this function,
// and the calling test goes on.
void writeTiff(const std::string &file, const TiffLayout &t)
{
    TIFF *tiff = TIFFOpen(file.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(kTiffWidth));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(kTiffHeight));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, t.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, t.format);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, t.samples);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, t.planar);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 t.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    // Greyscale accounts for one sample and RGB for three, so with 2 or 4 samples one is left over
    // and has to be declared as an extra sample, here as alpha that is not premultiplied.
    if (t.samples == 2 || t.samples == 4) {
        const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_DEFLATE);
    const std::size_t sampleBytes = t.bits / 8u;
    // Separate planes are written in one pass per channel with one sample per pixel; interleaved
    // samples take a single pass with all channels. Four separate channels give planes = 4 and
    // perPixel = 1, three interleaved ones give 1 and 3.
    const int planes = t.planar == PLANARCONFIG_SEPARATE ? t.samples : 1;
    const int perPixel = t.planar == PLANARCONFIG_SEPARATE ? 1 : t.samples;
    if (t.tile) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, t.tile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, t.tile);
        // One full tile, reused for all of them. For 16-bit RGB it is 16 * 16 * 3 * 2 = 1536
        // bytes.
        std::vector<std::uint8_t> block(t.tile * t.tile * perPixel * sampleBytes);
        for (int plane = 0; plane < planes; ++plane)
            for (std::uint32_t ty = 0; ty < kTiffHeight; ty += t.tile)
                for (std::uint32_t tx = 0; tx < kTiffWidth; tx += t.tile) {
                    // Tiles at the right and bottom edge are filled only in part; without
                    // clearing, the rest would carry samples of the tile before.
                    std::fill(block.begin(), block.end(), 0);
                    // Stops at the picture's edge: for tx = 32 only 8 of the 16 columns are
                    // filled. The offset still uses the full tile width, because a tile is stored
                    // whole. One of plane and c is 0 at any time, so their sum is the channel
                    // number.
                    for (std::uint32_t y = 0; y < t.tile && ty + y < kTiffHeight; ++y)
                        for (std::uint32_t x = 0; x < t.tile && tx + x < kTiffWidth; ++x)
                            for (int c = 0; c < perPixel; ++c)
                                storeSample(t, sampleValue(t, int(tx + x), int(ty + y), plane + c),
                                            block.data() +
                                                ((y * t.tile + x) * perPixel + c) * sampleBytes);
                    TIFFWriteTile(tiff, block.data(), tx, ty, 0, std::uint16_t(plane));
                }
    } else {
        // 36 rows in strips of 5 make eight strips, the last with a single row, so a reader has to
        // cope with a short final strip.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, std::uint32_t(5));
        std::vector<std::uint8_t> row(kTiffWidth * perPixel * sampleBytes);
        // Rows go out in order, plane after plane, as libtiff needs for compressed strips: it
        // cannot go back within one.
        for (int plane = 0; plane < planes; ++plane)
            for (int y = 0; y < kTiffHeight; ++y) {
                for (int x = 0; x < kTiffWidth; ++x)
                    for (int c = 0; c < perPixel; ++c)
                        storeSample(t, sampleValue(t, x, y, plane + c),
                                    row.data() + (x * perPixel + c) * sampleBytes);
                ASSERT_EQ(
                    TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), std::uint16_t(plane)), 1);
            }
    }
    // Writes the last strip and the directory; until then the file cannot be read back.
    TIFFClose(tiff);
}

class TiffLayouts : public Scratch, public testing::WithParamInterface<TiffLayout> {};

TEST_P(TiffLayouts, GiveTheFirstPlaneAtItsDepth)
{
    const TiffLayout t = GetParam();
    const std::string file = path("m.tif");
    writeTiff(file, t);
    const HeightField map = readDepthMap(file);
    ASSERT_EQ(map.width, kTiffWidth);
    ASSERT_EQ(map.height, kTiffHeight);
    // Half, single and double precision are all expected as F32. Among integers, 8 bits give U8
    // and the remaining layout in this table, 16 bits, gives U16.
    const SampleDepth depth = t.format == SAMPLEFORMAT_IEEEFP ? SampleDepth::F32
                              : t.bits == 8                   ? SampleDepth::U8
                                                              : SampleDepth::U16;
    // Fatal, because the depth decides which of heights, wide and real is indexed below.
    ASSERT_EQ(map.depth, depth);
    int wrong = 0;
    for (int y = 0; y < kTiffHeight; ++y)
        for (int x = 0; x < kTiffWidth; ++x) {
            const std::size_t i = map.index(x, y);
            const double got = depth == SampleDepth::U8    ? map.heights[i]
                               : depth == SampleDepth::U16 ? map.wide[i]
                                                           : map.real[i];
            // Exact comparison is right even for floating point, since the values are multiples of
            // 1/4 that a single holds without rounding. Channel 0 is the reference for every
            // layout.
            wrong += got != sampleValue(t, x, y, 0);
        }
    EXPECT_EQ(wrong, 0) << "of " << kTiffWidth * kTiffHeight << " samples";
}

INSTANTIATE_TEST_SUITE_P(
    Readers, TiffLayouts,
    testing::Values(
        TiffLayout{"U8Grey", 8, SAMPLEFORMAT_UINT, 1, PLANARCONFIG_CONTIG, 0},
        TiffLayout{"U8TwoPlanes", 8, SAMPLEFORMAT_UINT, 2, PLANARCONFIG_SEPARATE, 0},
        TiffLayout{"U8RgbPlanes", 8, SAMPLEFORMAT_UINT, 3, PLANARCONFIG_SEPARATE, 0},
        TiffLayout{"U16Grey", 16, SAMPLEFORMAT_UINT, 1, PLANARCONFIG_CONTIG, 0},
        TiffLayout{"U16GreyAlpha", 16, SAMPLEFORMAT_UINT, 2, PLANARCONFIG_CONTIG, 0},
        TiffLayout{"U16TwoPlanes", 16, SAMPLEFORMAT_UINT, 2, PLANARCONFIG_SEPARATE, 0},
        TiffLayout{"U16RgbaPlanes", 16, SAMPLEFORMAT_UINT, 4, PLANARCONFIG_SEPARATE, 0},
        TiffLayout{"U16Tiles", 16, SAMPLEFORMAT_UINT, 1, PLANARCONFIG_CONTIG, 16},
        TiffLayout{"U16RgbTiles", 16, SAMPLEFORMAT_UINT, 3, PLANARCONFIG_CONTIG, 16},
        TiffLayout{"U16TiledPlanes", 16, SAMPLEFORMAT_UINT, 3, PLANARCONFIG_SEPARATE, 16},
        TiffLayout{"F32Grey", 32, SAMPLEFORMAT_IEEEFP, 1, PLANARCONFIG_CONTIG, 0},
        TiffLayout{"F32TwoPlanes", 32, SAMPLEFORMAT_IEEEFP, 2, PLANARCONFIG_SEPARATE, 0},
        TiffLayout{"F32Tiles", 32, SAMPLEFORMAT_IEEEFP, 1, PLANARCONFIG_CONTIG, 16},
        TiffLayout{"F16Grey", 16, SAMPLEFORMAT_IEEEFP, 1, PLANARCONFIG_CONTIG, 0},
        TiffLayout{"F64Grey", 64, SAMPLEFORMAT_IEEEFP, 1, PLANARCONFIG_CONTIG, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// Only the declared format matters here, not the samples. Each message must name the kind that was
// refused, and the second writeTiff replaces the first file.
TEST_F(Scratch, TiffSamplesThatAreNoHeightsAreRefusedByName)
{
    const std::string file = path("m.tif");
    writeTiff(file, {"U32", 32, SAMPLEFORMAT_UINT, 1, PLANARCONFIG_CONTIG, 0});
    EXPECT_NE(errorOf([&] { readDepthMap(file); }).find("32-bit unsigned integers"),
              std::string::npos);
    writeTiff(file, {"I16", 16, SAMPLEFORMAT_INT, 1, PLANARCONFIG_CONTIG, 0});
    EXPECT_NE(errorOf([&] { readDepthMap(file); }).find("signed integers"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Truncated files: refused as truncated, never a partial picture.

std::string pngChunk(const std::string &type, const std::string &data)
{
    // PNG stores its numbers with the most significant byte first, the reverse of le().
    auto be = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The CRC-32 that PNG prescribes, bit by bit: it starts with all ones and is inverted at the
    // end. The term 0u - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the
    // polynomial is applied without a branch.
    std::uint32_t crc = 0xffffffffu;
    // Covers the type and the data but not the length. The loop variable is unsigned, as a signed
    // char above 127 would spread its sign over the upper bits.
    for (unsigned char byte : type + data) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    // The length field counts the data alone: 13 for the header chunk, not 17 with its type or 25
    // with everything.
    return be(std::uint32_t(data.size())) + type + data + be(crc ^ 0xffffffffu);
}

// A PNG header claiming width x height grey pixels, then a scrap of data.
std::string tinyPngClaiming(std::uint32_t width, std::uint32_t height)
{
    auto be = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The checksums are valid, so what is wrong with the file is its length: 8 bytes of signature,
    // 25 of header chunk and 16 of data chunk make 49. For 20000 x 20000 it claims 400 million
    // samples.
    return "\x89PNG\r\n\x1a\n" +
           pngChunk("IHDR", be(width) + be(height) + std::string("\x08\0\0\0\0", 5)) +
           pngChunk("IDAT", std::string("\x78\x9c\x03\0", 4));
}

struct TruncatedCase {
    const char *name;
    const char *file;
    // Gets the test's directory, because the cut pictures are first written whole by Qt and then
    // read back.
    std::function<std::string(const std::string &scratch)> bytes;
};

void PrintTo(const TruncatedCase &c, std::ostream *out) { *out << c.name; }

std::string cut(const std::string &bytes, double keep)
{
    // The length is rounded down; keep is a fraction from 0 to 1.
    return bytes.substr(0, std::size_t(double(bytes.size()) * keep));
}

// A picture written by Qt, cut to a fraction of its length.
std::string cutPicture(const std::string &scratch, const char *suffix, double keep)
{
    // The suffix chooses Qt's format. The name "whole" keeps this file apart from the "m" files
    // that are handed to the reader.
    const std::string file = scratch + "/whole" + suffix;
    // Enlarged ten times each way to 85,100 pixels, so that even 2 percent of a JPEG leaves some
    // bytes to look at.
    colourfulPicture()
        .convertToFormat(QImage::Format_RGB32)
        .scaled(370, 230)
        .save(QString::fromStdString(file));
    return cut(readBytes(file), keep);
}

// A 64 x 64 16-bit TIFF whose directory promises one 8,192-byte strip at
// byte 200 of a 300-byte file.
std::string tiffWithShortStrip()
{
    // One 12-byte directory entry with a count of 1. Type 3 is a 16-bit and type 4 a 32-bit
    // number; in little-endian order a small 16-bit value followed by zeros has the same four
    // bytes, so le(value, 4) serves both.
    auto entry = [](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
        return le(tag, 2) + le(type, 2) + le(1, 4) + le(value, 4);
    };
    // The directory starts at byte 8 and announces eight entries, in rising tag order as TIFF
    // requires; adding an entry means raising that count. One strip of 64 rows needs 64 * 64 * 2 =
    // 8192 bytes.
    std::string bytes = "II*" + std::string(1, '\0') + le(8, 4) + le(8, 2) + entry(256, 4, 64) +
                        entry(257, 4, 64) + entry(258, 3, 16) + entry(259, 3, 1) +
                        entry(262, 3, 1) + entry(273, 4, 200) + entry(278, 4, 64) +
                        entry(279, 4, 8192) + le(0, 4);
    // Header and directory end at byte 110, so this pads up to the strip and beyond. Only 100 of
    // the strip's 8192 bytes exist.
    bytes.resize(300, '\7');
    return bytes;
}

class Truncated : public Scratch, public testing::WithParamInterface<TruncatedCase> {};

TEST_P(Truncated, IsRefusedAsTruncated)
{
    const TruncatedCase c = GetParam();
    const std::string file = path(c.file);
    writeBytes(file, c.bytes(dir.string()));
    const std::string message = errorOf([&] { readDepthMap(file); });
    // The reason and the file name are both required, as a user with several files needs to know
    // which one is short.
    EXPECT_NE(message.find("truncated"), std::string::npos) << message;
    EXPECT_NE(message.find(file), std::string::npos) << message;
}

// The hand-made cases fall short by simple counts. The 16-bit PGM needs 3 * 2 * 2 = 12 bytes and
// has 7, the plain PGM needs 6 numbers and has 4, and the PBM needs 4 rows of 2 bytes and has 3.
// The PFM claims 23000 * 23000 * 4 = 2,116,000,000 bytes and has 16,384.
INSTANTIATE_TEST_SUITE_P(
    Readers, Truncated,
    testing::Values(
        TruncatedCase{"Jpeg", "m.jpg", [](auto &s) { return cutPicture(s, ".jpg", 0.6); }},
        TruncatedCase{"JpegHeader", "m.jpg", [](auto &s) { return cutPicture(s, ".jpg", 0.02); }},
        TruncatedCase{"Bmp", "m.bmp", [](auto &s) { return cutPicture(s, ".bmp", 0.6); }},
        TruncatedCase{"Png", "m.png", [](auto &s) { return cutPicture(s, ".png", 0.6); }},
        TruncatedCase{"PngClaimingAHugeSize", "m.png",
                      [](auto &) { return tinyPngClaiming(20000, 20000); }},
        TruncatedCase{"TiffStrips", "m.tif", [](auto &) { return tiffWithShortStrip(); }},
        TruncatedCase{"Pgm16", "m.pgm",
                      [](auto &) { return "P5\n3 2\n65535\n" + std::string(7, '\1'); }},
        TruncatedCase{"PlainPgm", "m.pgm",
                      [](auto &) { return std::string("P2 3 2 255 1 2 3 4"); }},
        TruncatedCase{"Pbm", "m.pbm", [](auto &) { return std::string("P4 16 4\n\1\2\3", 11); }},
        TruncatedCase{"PfmClaimingGigabytes", "m.pfm",
                      [](auto &) { return "Pf\n23000 23000\n-1.0\n" + std::string(16384, '\0'); }}),
    [](const auto &info) { return std::string(info.param.name); });

// Sizes are checked before anything is allocated: under an address-space cap
// far below what the header claims, the reason is still "truncated".
TEST_F(Scratch, HugeClaimsAreRefusedBeforeAllocatingUnderAMemoryCap)
{
    if (sanitizerBuild())
        GTEST_SKIP() << "AddressSanitizer cannot run under an address-space cap";
    const std::string png = path("huge.png"), pfm = path("huge.pfm");
    writeBytes(png, tinyPngClaiming(23000, 23000));
    writeBytes(pfm, "Pf\n23000 23000\n-1.0\n" + std::string(16384, '\0'));
    for (const std::string &file : {png, pfm}) {
        int channel[2];
        ASSERT_EQ(::pipe(channel), 0);
        // The cap is set in a child, because it holds for the whole process and would otherwise
        // stay in force for the tests that follow.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child reports through the pipe and leaves with _exit, so it does not return into the
        // test runner or run the parent's exit handlers.
        if (child == 0) {
            // 300 MiB, or 314,572,800 bytes. The PNG claims 529,000,000 samples and the PFM four
            // times as many bytes, so allocating either picture in full cannot succeed.
            const rlimit cap{rlim_t(300) << 20, rlim_t(300) << 20};
            ::setrlimit(RLIMIT_AS, &cap);
            std::string message;
            try {
                readDepthMap(file);
                message = "read";
            } catch (const std::bad_alloc &) {
                // Caught ahead of std::exception, from which it derives, so that an allocation
                // that was tried and failed is told apart from a refusal.
                message = "out of memory";
            } catch (const std::exception &error) {
                message = error.what();
            }
            (void)!::write(channel[1], message.data(), message.size());
            ::_exit(0);
        }
        ::close(channel[1]);
        char buffer[512] = {};
        // The parent has closed its write end by now, so if the child dies without a word this
        // returns 0 and does not wait forever. The message is then empty and the check below
        // fails.
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer - 1);
        ::close(channel[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A failed read gives -1, which is raised to 0 before it becomes a length.
        const std::string message(buffer, std::size_t(std::max<ssize_t>(got, 0)));
        EXPECT_NE(message.find("truncated"), std::string::npos) << file << ": " << message;
    }
}

// ---------------------------------------------------------------------------
// Where the bytes come from.

const std::string kPgm16 = "P5\n2 2\n65535\n" + std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);

void expectPgm16(const HeightField &map)
{
    ASSERT_EQ(map.depth, SampleDepth::U16);
    ASSERT_EQ(map.width, 2);
    // Samples are stored with the high byte first: bytes 01 and 02 make 0x0102 = 258. Swapped
    // bytes would give 0x0201.
    EXPECT_EQ(map.wide, (std::vector<std::uint16_t>{0x0102, 0x0304, 0x0506, 0x0708}));
}

TEST_F(Scratch, LongHeaderCommentsKeepSixteenBits)
{
    const std::string file = path("m.pgm");
    // The comment pushes the size and the maximum value more than 3000 bytes into the file, so a
    // reader that looked only at a short prefix would miss them. The header of kPgm16 is 3 + 4 + 6
    // = 13 bytes long, and substr(13) leaves the eight sample bytes.
    writeBytes(file,
               "P5\n# " + std::string(3000, 'c') + "\n2 2\n# more\n65535\n" + kPgm16.substr(13));
    expectPgm16(readDepthMap(file));
}

TEST_F(Scratch, AFifoIsReadOnceToItsEnd)
{
    const std::string fifo = path("m.pgm");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until someone opens it for reading, so this needs a thread
    // of its own. The bytes are sent once; a reader that opened the FIFO a second time would find
    // no writer.
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        (void)!::write(fd, kPgm16.data(), kPgm16.size());
        ::close(fd);
    });
    HeightField map;
    // errorOf holds any exception back until the writer is joined; destroying a thread that can
    // still be joined would end the program.
    const std::string message = errorOf([&] { map = readDepthMap(fifo); });
    writer.join();
    EXPECT_EQ(message, "no error");
    expectPgm16(map);
}

TEST_F(Scratch, DashIsStandardInput)
{
    // One pipe feeds the child's standard input and the other brings back its verdict.
    int channel[2], answer[2];
    ASSERT_EQ(::pipe(channel), 0);
    ASSERT_EQ(::pipe(answer), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Standard input is replaced in the child alone. The child also closes its copy of the write
    // end, without which its own input would not reach an end.
    if (child == 0) {
        ::dup2(channel[0], STDIN_FILENO);
        ::close(channel[1]);
        std::string result;
        try {
            const HeightField map = readDepthMap("-");
            // Only the verdict crosses the pipe, so the parent compares one word; an error arrives
            // as its message and appears in the failure text.
            result = map.wide == std::vector<std::uint16_t>{0x0102, 0x0304, 0x0506, 0x0708}
                         ? "same"
                         : "different";
        } catch (const std::exception &error) {
            result = error.what();
        }
        (void)!::write(answer[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(channel[0]);
    ::close(answer[1]);
    (void)!::write(channel[1], kPgm16.data(), kPgm16.size());
    ::close(channel[1]);
    char buffer[256] = {};
    // Reached after the parent has sent the picture and closed its write ends. The 21 bytes fit in
    // a pipe's buffer, so sending them does not wait for the child.
    const ssize_t got = ::read(answer[0], buffer, sizeof buffer - 1);
    ::close(answer[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(std::string(buffer, std::size_t(std::max<ssize_t>(got, 0))), "same");
}

TEST_F(Scratch, NamesThatAreNotUtf8AreOpenedByTheirBytes)
{
    // The bytes f6 and ff do not form valid UTF-8 here. A QString cannot carry them unchanged, so
    // Qt saves under a plain name and the file is then copied by its byte name.
    const std::string file = path("h\xf6he\xff.bmp");
    ASSERT_TRUE(colourfulPicture().save(QString::fromStdString(path("plain.bmp"))));
    fs::copy_file(path("plain.bmp"), file);
    const HeightField map = readDepthMap(file);
    EXPECT_EQ(map.heights, readDepthMap(path("plain.bmp")).heights);
}

TEST_F(Scratch, WhatIsNoPictureIsNamedInTheError)
{
    writeBytes(path("empty.png"), "");
    writeBytes(path("text.png"), "not a picture at all");
    // A directory whose name ends like a picture's, so the suffix alone cannot decide what it is.
    fs::create_directory(path("folder.png"));
    EXPECT_NE(errorOf([&] { readDepthMap(path("missing.png")); }).find("no such file"),
              std::string::npos);
    EXPECT_NE(errorOf([&] { readDepthMap(path("folder.png")); }).find("folder"), std::string::npos);
    EXPECT_NE(errorOf([&] { readDepthMap(path("empty.png")); }).find("empty"), std::string::npos);
    EXPECT_NE(errorOf([&] { readDepthMap(path("text.png")); }).find(path("text.png")),
              std::string::npos);
    // This device delivers zeros without end, so it has to be refused by its kind; reading to the
    // end of input would not finish.
    EXPECT_NE(errorOf([&] { readDepthMap("/dev/zero"); }).find("a device"), std::string::npos);
}

} // namespace

int main(int argc, char **argv)
{
    // Comes first so that GoogleTest removes its own flags from argv before Qt sees the rest.
    testing::InitGoogleTest(&argc, argv);
    // Listing returns before the Qt application is built, so it works where no display or platform
    // plug-in is available.
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    // Qt's decoders are the reference for the 8-bit pictures.
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
