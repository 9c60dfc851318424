// 16-bit and float depth maps through vardelo-export: every format and depth
// the readers take, end to end to the OBJ's heights, and the files refused.
#include "cliFixture.h"
#include "tests/support/sanitizerBuild.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <sys/stat.h>

namespace {

constexpr int kWidth = 3, kHeight = 2;
// 16-bit samples, row-major, and the heights s / 257 they stand for.
const std::vector<std::uint16_t> kWide = {0, 1, 257, 65535, 1000, 30000};
const std::vector<std::string> kWideTexts = {"0",   "0.0038910506", "1",
                                             "255", "3.8910506",    "116.731514"};
const std::vector<float> kReal = {0.5f, 1.25f, -2.0f, 3.0f, 100.125f, -0.0f};
const std::vector<std::string> kRealTexts = {"0.5", "1.25", "-2", "3", "100.125", "0"};
const std::vector<std::uint8_t> kBytes = {0, 10, 255, 7, 128, 200};
const std::vector<std::string> kByteTexts = {"0", "10", "255", "7", "128", "200"};

// A picture of the samples; colour pictures carry them in red (OpenCV's
// channel 2) with other values in green and blue.
template <class Sample>
cv::Mat picture(int type, const std::vector<Sample> &samples)
{
    cv::Mat m(kHeight, kWidth, type, cv::Scalar::all(0));
    for (int i = 0; i < kWidth * kHeight; ++i) {
        Sample *pixel = m.ptr<Sample>(i / kWidth) + std::size_t(i % kWidth) * m.channels();
        for (int k = 0; k < m.channels(); ++k)
            pixel[k] = k == 2 || m.channels() < 3 ? samples[std::size_t(i)] : Sample(k + 3);
    }
    return m;
}

std::string bigEndian16(const std::vector<std::uint16_t> &samples)
{
    std::string bytes;
    for (std::uint16_t s : samples)
        bytes += {char(s >> 8), char(s & 0xff)};
    return bytes;
}

// A PFM: rows bottom to top, little-endian when the scale is negative.
std::string pfm(const std::vector<float> &samples, int channels, bool littleEndian)
{
    std::string bytes = std::string(channels == 3 ? "PF" : "Pf") + "\n3 2\n" +
                        (littleEndian ? "-1.0" : "1.0") + "\n";
    for (int row = kHeight - 1; row >= 0; --row)
        for (int c = 0; c < kWidth; ++c)
            for (int k = 0; k < channels; ++k) {
                const float value = k == 0 ? samples[std::size_t(row * kWidth + c)] : 9.0f;
                unsigned char b[4];
                std::memcpy(b, &value, 4);
                if (!littleEndian)
                    std::swap(b[0], b[3]), std::swap(b[1], b[2]);
                bytes.append(reinterpret_cast<char *>(b), 4);
            }
    return bytes;
}

// A 16-bit grey TIFF in 16 x 16 tiles, a layout OpenCV's writer never makes.
void writeTiledTiff(const std::string &path)
{
    TIFF *tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
    std::vector<std::uint16_t> tile(16 * 16);
    for (int i = 0; i < kWidth * kHeight; ++i)
        tile[std::size_t(i / kWidth * 16 + i % kWidth)] = kWide[std::size_t(i)];
    EXPECT_GT(TIFFWriteTile(tiff, tile.data(), 0, 0, 0, 0), 0);
    TIFFClose(tiff);
}

struct DepthCase {
    const char *name;
    const char *file;
    // Writes the fixture at the path.
    std::function<void(const std::string &)> make;
    const std::vector<std::string> *heights;
};

void PrintTo(const DepthCase &c, std::ostream *out) { *out << c.name; }

// Uncompressed: OpenCV's default for colour float TIFF is the lossy LogLuv.
void writeWith(const std::string &path, const cv::Mat &m)
{
    ASSERT_TRUE(cv::imwrite(path, m, {cv::IMWRITE_TIFF_COMPRESSION, 1})) << path;
}

void writeBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

const DepthCase kCases[] = {
    {"Png8Grey", "m.png", [](auto &p) { writeWith(p, picture(CV_8UC1, kBytes)); }, &kByteTexts},
    {"Png16Grey", "m.png", [](auto &p) { writeWith(p, picture(CV_16UC1, kWide)); }, &kWideTexts},
    {"Png16Rgb", "m.png", [](auto &p) { writeWith(p, picture(CV_16UC3, kWide)); }, &kWideTexts},
    {"Png16Rgba", "m.png", [](auto &p) { writeWith(p, picture(CV_16UC4, kWide)); }, &kWideTexts},
    {"Tiff16Grey", "m.tif", [](auto &p) { writeWith(p, picture(CV_16UC1, kWide)); }, &kWideTexts},
    {"Tiff16Rgb", "m.tif", [](auto &p) { writeWith(p, picture(CV_16UC3, kWide)); }, &kWideTexts},
    {"Tiff16Tiled", "m.tif", writeTiledTiff, &kWideTexts},
    {"TiffFloat", "m.tif", [](auto &p) { writeWith(p, picture(CV_32FC1, kReal)); }, &kRealTexts},
    {"TiffFloatRgb", "m.tif", [](auto &p) { writeWith(p, picture(CV_32FC3, kReal)); }, &kRealTexts},
    {"Pgm16", "m.pgm",
     [](auto &p) { writeBytes(p, "P5\n# 16 bits\n3 2\n65535\n" + bigEndian16(kWide)); },
     &kWideTexts},
    {"PfmGreyLittleEndian", "m.pfm", [](auto &p) { writeBytes(p, pfm(kReal, 1, true)); },
     &kRealTexts},
    {"PfmColourBigEndian", "m.pfm", [](auto &p) { writeBytes(p, pfm(kReal, 3, false)); },
     &kRealTexts},
};

// The height texts of an OBJ's vertex lines, in order.
std::vector<std::string> vertexHeights(const std::string &obj)
{
    std::vector<std::string> heights;
    std::istringstream in(obj);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("v ", 0) == 0) {
            std::istringstream fields(line.substr(2));
            std::string column, row, height;
            fields >> column >> row >> height;
            heights.push_back(height);
        }
    return heights;
}

class DepthFormats : public Cli, public testing::WithParamInterface<DepthCase> {};

} // namespace

// The texts must be the shortest that read back as the float height; the
// test checks the read-back independently of the table of expected texts.
TEST_P(DepthFormats, KnownSamplesGiveTheirHeightsInTheObj)
{
    const DepthCase &c = GetParam();
    c.make(path(c.file));
    const Outcome r = run(std::string("--output m.obj ") + c.file);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> heights = vertexHeights(read(path("m.obj")));
    EXPECT_EQ(heights, *c.heights);
    if (c.heights == &kWideTexts) {
        for (std::size_t i = 0; i < heights.size(); ++i)
            EXPECT_EQ(std::strtof(heights[i].c_str(), nullptr), float(kWide[i] / 257.0)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DepthFormats, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Whole 16-bit heights 257 g are the 8-bit grey levels g: every format must
// give the 8-bit picture's bytes, facet normals included.
TEST_F(Cli, ThePictureAt8And16BitsGivesIdenticalFiles)
{
    cv::Mat grey8(40, 50, CV_8UC1);
    for (int r = 0; r < grey8.rows; ++r)
        for (int c = 0; c < grey8.cols; ++c)
            grey8.at<std::uint8_t>(r, c) = std::uint8_t((r * 37 + c * c * 11) % 256);
    cv::Mat grey16;
    grey8.convertTo(grey16, CV_16U, 257);
    ASSERT_TRUE(cv::imwrite(path("eight.png"), grey8));
    ASSERT_TRUE(cv::imwrite(path("sixteen.png"), grey16));
    ASSERT_TRUE(cv::imwrite(path("sixteen.tif"), grey16));
    for (const char *format : {"obj", "stl", "stl-binary"}) {
        for (const char *input : {"eight.png", "sixteen.png", "sixteen.tif"}) {
            const Outcome r =
                run(std::string("--format ") + format + " --output " + input + ".out " + input);
            ASSERT_EQ(r.exitCode, 0) << r.err;
        }
        const std::string eight = read(path("eight.png.out"));
        EXPECT_GT(eight.size(), 1000u);
        // The ASCII STL names its solid after the file: compare past the name.
        auto body = [&](const std::string &text) {
            return std::string(format) == "stl"
                       ? text.substr(text.find('\n'), text.rfind("endsolid") - text.find('\n'))
                       : text;
        };
        EXPECT_EQ(body(read(path("sixteen.png.out"))), body(eight)) << format;
        EXPECT_EQ(body(read(path("sixteen.tif.out"))), body(eight)) << format;
    }
}

TEST_F(Cli, InvertMirrorsIntegerMapsAt255AndFloatMapsBetweenTheirExtremes)
{
    writeBytes(path("w.pgm"), "P5\n3 2\n65535\n" + bigEndian16(kWide));
    writeBytes(path("f.pfm"), pfm(kReal, 1, true));
    ASSERT_EQ(run("--invert --output w.obj w.pgm").exitCode, 0);
    ASSERT_EQ(run("--invert --output f.obj f.pfm").exitCode, 0);
    const std::vector<std::string> wide = vertexHeights(read(path("w.obj")));
    ASSERT_EQ(wide.size(), 6u);
    for (std::size_t i = 0; i < wide.size(); ++i)
        EXPECT_EQ(std::strtof(wide[i].c_str(), nullptr), float((65535 - kWide[i]) / 257.0)) << i;
    // Lowest -2, highest 100.125: h becomes 98.125 - h.
    EXPECT_EQ(vertexHeights(read(path("f.obj"))),
              (std::vector<std::string>{"97.625", "96.875", "100.125", "95.125", "-2", "98.125"}));
}

namespace {

// A 16-bit TIFF whose directory claims 100000 x 100000 pixels and holds none.
std::string hugeTiff()
{
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t value;
    };
    const Entry entries[] = {{256, 4, 100000}, {257, 4, 100000}, {258, 3, 16},
                             {259, 3, 1},      {262, 3, 1},      {273, 4, 122},
                             {277, 3, 1},      {278, 4, 100000}, {279, 4, 0xffffffffu}};
    std::string bytes("II*\0\x08\0\0\0", 8);
    auto put = [&](std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i)
            bytes += char(v >> (8 * i) & 0xff);
    };
    put(std::size(entries), 2);
    for (const Entry &e : entries) {
        put(e.tag, 2), put(e.type, 2), put(1, 4), put(e.value, 4);
    }
    put(0, 4);
    return bytes + std::string(64, '\0');
}

struct RefusedCase {
    const char *name;
    const char *file;
    std::function<void(const std::string &)> make;
    const char *message; // what the error must say after the file's name
};

void PrintTo(const RefusedCase &c, std::ostream *out) { *out << c.name; }

std::vector<float> withNaN()
{
    std::vector<float> samples = kReal;
    samples[1] = samples[4] = std::numeric_limits<float>::quiet_NaN();
    return samples;
}

// The first half of a 400 x 300 16-bit picture of noise in the format.
void writeTruncated(const std::string &path, const char *extension)
{
    cv::Mat big(300, 400, CV_16UC1);
    cv::randu(big, 0, 65535);
    std::vector<std::uint8_t> bytes;
    cv::imencode(extension, big, bytes);
    writeBytes(path, std::string(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2)));
}

const RefusedCase kRefused[] = {
    {"Truncated16BitPng", "m.png", [](auto &p) { writeTruncated(p, ".png"); },
     "the PNG data is damaged or truncated"},
    {"TiffClaiming100000Squared", "m.tif", [](auto &p) { writeBytes(p, hugeTiff()); },
     "100000 x 100000 pixels is larger than"},
    // Its directory comes after the samples and is cut off with them.
    {"Truncated16BitTiff", "m.tif", [](auto &p) { writeTruncated(p, ".tif"); }, "it is truncated"},
    {"TruncatedPgm", "m.pgm",
     [](auto &p) { writeBytes(p, "P5\n3 2\n65535\n" + bigEndian16(kWide).substr(0, 7)); },
     "it is truncated"},
    // libjpeg would fill the missing rows with grey.
    {"TruncatedJpeg", "m.jpg",
     [](auto &p) {
         cv::Mat big(300, 400, CV_8UC3);
         cv::randu(big, 0, 255);
         std::vector<std::uint8_t> bytes;
         cv::imencode(".jpg", big, bytes);
         writeBytes(p,
                    std::string(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2)));
     },
     "it is truncated"},
    {"PfmClaimingGigabytes", "m.pfm",
     [](auto &p) { writeBytes(p, "Pf\n23000 23000\n-1.0\n" + std::string(16384, '\0')); },
     "it is truncated"},
    {"Int32Tiff", "m.tif",
     [](auto &p) {
         writeWith(p, picture(CV_32SC1, std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
     },
     "signed integers"},
};

class RefusedFiles : public Cli, public testing::WithParamInterface<RefusedCase> {};

} // namespace

TEST_P(RefusedFiles, GiveAClearErrorAndNoFile)
{
    const RefusedCase &c = GetParam();
    c.make(path(c.file));
    const Outcome r = run(std::string("--format obj --format stl-binary ") + c.file);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(std::string("vardelo-export: Cannot open \"") + c.file + "\": ", 0), 0u)
        << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(names(), std::vector<std::string>{c.file});
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedFiles, testing::ValuesIn(kRefused),
                         [](const auto &info) { return std::string(info.param.name); });

// NaN samples have no height: the map opens, and as no cell of it has four
// heights it has no surface, so nothing is written.
const RefusedCase kWithoutHeights[] = {
    {"FloatTiffWithNaN", "m.tif", [](auto &p) { writeWith(p, picture(CV_32FC1, withNaN())); },
     "no cell of the map has a height at all four corners"},
    {"PfmWithNaN", "m.pfm", [](auto &p) { writeBytes(p, pfm(withNaN(), 1, true)); },
     "no cell of the map has a height at all four corners"},
};

class UnmeshedFiles : public Cli, public testing::WithParamInterface<RefusedCase> {};

TEST_P(UnmeshedFiles, GiveAClearErrorAndNoFile)
{
    const RefusedCase &c = GetParam();
    c.make(path(c.file));
    const Outcome r = run(std::string("--format obj --format stl-binary ") + c.file);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(
        r.err.rfind(std::string("vardelo-export: Cannot make a model of \"") + c.file + "\": ", 0),
        0u)
        << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(names(), std::vector<std::string>{c.file});
}

INSTANTIATE_TEST_SUITE_P(Files, UnmeshedFiles, testing::ValuesIn(kWithoutHeights),
                         [](const auto &info) { return std::string(info.param.name); });

// The size in the header is checked before the samples are allocated: under
// a memory cap far below the 2.1 GB a small PFM claims, the reason is still
// that it is truncated.
TEST_F(Cli, AHugeClaimUnderAMemoryCapIsTruncatedNotOutOfMemory)
{
    if (sanitizerBuild())
        GTEST_SKIP() << "AddressSanitizer cannot run under an address-space cap";
    writeBytes(path("m.pfm"), "Pf\n23000 23000\n-1.0\n" + std::string(16384, '\0'));
    const Outcome r = run("m.pfm", "ulimit -v 400000 && ");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("it is truncated"), std::string::npos) << r.err;
}

// Standard input and FIFOs are read once, to their end; neither hangs.
TEST_F(Cli, ReadsStandardInputAndFifos)
{
    const std::string pgm = "P5\n3 2\n65535\n" + bigEndian16(kWide);
    writeBytes(path("m.pgm"), pgm);
    Outcome r = run("--output file.obj m.pgm");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = run("--output piped.obj - < m.pgm");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(read(path("piped.obj")), read(path("file.obj")));

    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    r = run("--output fifo.obj fifo", "(cat m.pgm > fifo &) && ");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(read(path("fifo.obj")), read(path("file.obj")));

    r = run("-");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("standard input (-) needs --output"), std::string::npos) << r.err;
}

// An 8-bit picture is opened by the bytes of its name, UTF-8 or not.
TEST_F(Cli, ANameThatIsNotUtf8IsOpened)
{
    writeWith(path("h\xf6he.png"), picture(CV_8UC1, kBytes));
    const Outcome r = run("--output m.obj 'h\xf6he.png'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(path("m.obj")));
}

TEST_F(Cli, VersionIsPrintedAtOnce)
{
    const Outcome r = run("--version");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("vardelo-export ", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
}
