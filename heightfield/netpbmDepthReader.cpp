// 16-bit binary PGM and PFM: their text headers are parsed here and the
// file's length checked against the size they claim before any sample is
// read; the samples are plain big- or little-endian numbers.
#include "depthReaders.h"

#include <bit>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace depthread {

namespace {

// The header's text fields after the two magic characters, and the offset
// of the first sample: one whitespace character after the last field.
struct NetpbmHeader {
    std::vector<std::string> fields;
    std::size_t dataOffset = 0;
};

// Splits the first 1024 bytes at whitespace into fieldCount fields. With comments set, a #
// standing where a field could begin starts a comment that runs to the end of its line; inside a
// field it is an ordinary character.
NetpbmHeader readHeader(const std::string &path, std::ifstream &in, int fieldCount, bool comments)
{
    char head[1024] = {};
    in.read(head, sizeof head);
    const std::size_t size = std::size_t(in.gcount());
    NetpbmHeader header;
    std::size_t i = 2;
    while (int(header.fields.size()) < fieldCount) {
        while (i < size && (std::isspace(static_cast<unsigned char>(head[i])) ||
                            (comments && head[i] == '#'))) {
            if (head[i] == '#')
                while (i < size && head[i] != '\n')
                    ++i;
            else
                ++i;
        }
        const std::size_t start = i;
        while (i < size && !std::isspace(static_cast<unsigned char>(head[i])))
            ++i;
        // A field that reaches the end of the bytes read may be cut short and has no separator
        // after it, so it is refused. This also bounds the header to 1024 bytes.
        if (i >= size || i == start)
            throw openError(path, "its header is damaged or incomplete");
        header.fields.emplace_back(head + start, head + i);
    }
    // Exactly one separator is skipped, because the first sample byte may itself look like
    // whitespace. In "P5\n4 2\n65535\n" the last newline is byte 12, so the samples start at 13.
    header.dataOffset = i + 1;
    return header;
}

// Accepts unsigned decimal text only. An overflowing number comes back as the largest long long,
// so callers still have to bound the result.
std::int64_t number(const std::string &path, const std::string &text, const char *what)
{
    char *end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The digit test refuses a sign, which strtoll would take; the end test refuses trailing text
    // such as "12a".
    if (text.empty() || *end != '\0' || !std::isdigit(static_cast<unsigned char>(text[0])))
        throw openError(path,
                        std::string("its header's ") + what + " \"" + text + "\" is not a number");
    return value;
}

// Reads bytes samples' worth of data at offset, after checking the file holds them.
std::vector<char> readSamples(const std::string &path, std::ifstream &in, std::size_t offset,
                              std::size_t bytes)
{
    // The error_code overload reports failure without throwing, so the message below covers that
    // case too.
    std::error_code error;
    const std::uintmax_t fileSize = std::filesystem::file_size(path, error);
    // The offset is compared first so that the unsigned subtraction cannot wrap. Bytes after the
    // samples are tolerated: a 4 x 2 PGM with its data at 13 needs at least 29 bytes.
    if (error || fileSize < offset || fileSize - offset < bytes)
        throw openError(path,
                        "it is truncated: the header promises " + std::to_string(bytes) +
                            " bytes of samples, the file holds " +
                            std::to_string(error || fileSize < offset ? 0 : fileSize - offset));
    std::vector<char> data(bytes);
    // Reading the header of a file shorter than 1024 bytes leaves the stream in a failed state, in
    // which seekg would not move.
    in.clear();
    in.seekg(std::streamoff(offset));
    in.read(data.data(), std::streamsize(bytes));
    if (std::size_t(in.gcount()) != bytes)
        throw openError(path, "it could not be read to the end");
    return data;
}

// Binary mode keeps line endings untranslated, so offsets counted in the header match offsets in
// the file.
std::ifstream openFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw openError(path, "it cannot be read");
    return in;
}

} // namespace

HeightField readPgm(const std::string &path, std::int64_t maxPixels)
{
    std::ifstream in = openFile(path);
    const NetpbmHeader header = readHeader(path, in, 3, true);
    const std::int64_t width = number(path, header.fields[0], "width");
    const std::int64_t height = number(path, header.fields[1], "height");
    const std::int64_t maxval = number(path, header.fields[2], "maxval");
    // A smaller maxval means one byte per sample in PGM, which the two-byte loop below would
    // misread.
    if (maxval < 256 || maxval > 65535)
        throw openError(path, "its maxval " + std::to_string(maxval) +
                                  " is not that of a 16-bit PGM (256 to 65535)");
    // Has to precede makeField, which narrows the size to int and allocates the samples.
    checkSize(path, width, height, maxPixels);
    HeightField field = makeField(int(width), int(height), SampleDepth::U16);
    const std::vector<char> data =
        readSamples(path, in, header.dataOffset, field.sampleCount() * 2);
    // Unsigned bytes keep values from 128 up from turning negative in the shift and or. Bytes 0x12
    // 0x34 give 0x1234 on any host.
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.data());
    for (std::size_t i = 0; i < field.wide.size(); ++i)
        field.wide[i] = std::uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    return field;
}

HeightField readPfm(const std::string &path, std::int64_t maxPixels)
{
    std::ifstream in = openFile(path);
    char magic[2] = {};
    in.read(magic, 2);
    const int channels = magic[1] == 'F' ? 3 : 1;
    // Back to the start, since readHeader expects the magic in its buffer and steps over it
    // itself.
    in.seekg(0);
    const NetpbmHeader header = readHeader(path, in, 3, false);
    const std::int64_t width = number(path, header.fields[0], "width");
    const std::int64_t height = number(path, header.fields[1], "height");
    char *end = nullptr;
    const double scale = std::strtod(header.fields[2].c_str(), &end);
    // strtod also accepts "nan", which the comparison with itself catches. Zero is refused because
    // it has no usable sign, and the sign is what gives the byte order below.
    if (*end != '\0' || scale == 0 || scale != scale)
        throw openError(path,
                        "its header's scale \"" + header.fields[2] + "\" is not a non-zero number");
    checkSize(path, width, height, maxPixels);
    HeightField field = makeField(int(width), int(height), SampleDepth::F32);
    const std::vector<char> data =
        readSamples(path, in, header.dataOffset, field.sampleCount() * std::size_t(channels) * 4);
    // A negative scale means little-endian samples; rows run bottom to top.
    const bool swap = (scale < 0) != (std::endian::native == std::endian::little);
    const std::size_t w = std::size_t(width);
    for (std::size_t y = 0; y < std::size_t(height); ++y) {
        // Flips the rows to the field's top-to-bottom order: with height 3, y = 0, 1, 2 take file
        // rows 2, 1, 0.
        const char *row =
            data.data() + (std::size_t(height) - 1 - y) * w * 4 * std::size_t(channels);
        float *out = field.real.data() + y * w;
        for (std::size_t x = 0; x < w; ++x) {
            // The sample stays an integer until its bytes are in order, as a float holding swapped
            // bytes could be a NaN whose bits change when copied.
            std::uint32_t bits;
            // Steps over whole pixels, 12 bytes for colour and 4 for grey, so the first channel is
            // the one kept.
            std::memcpy(&bits, row + x * 4 * std::size_t(channels), 4);
            if (swap)
                bits = __builtin_bswap32(bits);
            std::memcpy(out + x, &bits, 4);
        }
    }
    return field;
}

} // namespace depthread
