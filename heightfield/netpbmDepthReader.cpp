// Netpbm (P1 to P6) and PFM: their text headers are parsed here, comments
// of any length included, and the file's length checked against the size
// they claim before any sample is allocated. 8-bit samples of a maxval
// below 255 are stretched to 0-255 as the program always did (value * 255 /
// maxval, kept to 8 bits); a maxval above 255 keeps 16 bits.
#include "heightfield/depthReaders.h"

#include <bit>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace depthread {

namespace {

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File openFile(const Source &source)
{
    File file(std::fopen(source.path.c_str(), "rb"));
    if (!file)
        throw openError(source.name, "it cannot be read");
    return file;
}

// The next whitespace-separated header field; comments run to the end of
// their line. The one whitespace byte after the last field is consumed.
std::string nextField(const std::string &name, std::FILE *file, bool comments)
{
    int c = std::fgetc(file);
    while (c != EOF && (std::isspace(c) || (comments && c == '#'))) {
        // The inner loop stops on the newline that ends the comment; the read after it moves past
        // that newline.
        if (c == '#')
            while (c != EOF && c != '\n')
                c = std::fgetc(file);
        c = std::fgetc(file);
    }
    std::string field;
    // The 64-character limit keeps a file without whitespace from being read whole into the field.
    while (c != EOF && !std::isspace(c) && !(comments && c == '#') && field.size() < 64) {
        field += char(c);
        c = std::fgetc(file);
    }
    // A field that runs into the end of the file is refused even if it looks complete, since
    // samples have to follow the header.
    if (field.empty() || c == EOF)
        throw openError(name, "its header is damaged or incomplete");
    // Put back, the # opens a comment for the next call; otherwise that call would take the
    // comment's text for a field.
    if (c == '#')
        std::ungetc(c, file);
    return field;
}

std::int64_t number(const std::string &name, const std::string &text, const char *what)
{
    char *end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // strtoll alone would accept a sign, so the first character must be a digit: "-5" and "+5" are
    // refused, and *end catches "12x". A number too large comes back as the largest long long.
    if (text.empty() || *end != '\0' || !std::isdigit(static_cast<unsigned char>(text[0])))
        throw openError(name,
                        std::string("its header's ") + what + " \"" + text + "\" is not a number");
    return value;
}

// Throws "truncated" when the rest of the file is shorter than need bytes.
void checkHolds(const Source &source, std::FILE *file, std::uint64_t need, const char *what)
{
    const std::int64_t length = fileLength(source.path);
    const long offset = std::ftell(file);
    // An unknown length or position counts as 0 bytes left, which fails any need above 0.
    const std::int64_t left =
        length < 0 || offset < 0 ? 0 : std::max<std::int64_t>(0, length - offset);
    if (std::uint64_t(left) < need)
        throw truncatedError(source.name, "the header promises " + std::to_string(need) + " " +
                                              what + ", the file holds " + std::to_string(left));
}

void readExactly(const Source &source, std::FILE *file, void *data, std::size_t bytes)
{
    if (std::fread(data, 1, bytes, file) != bytes)
        throw truncatedError(source.name, "it ends inside its samples");
}

// One plain-text sample; false at the end of the file.
bool plainNumber(std::FILE *file, std::uint32_t &value)
{
    int c = std::fgetc(file);
    while (c != EOF && (std::isspace(c) || c == '#')) {
        if (c == '#')
            while (c != EOF && c != '\n')
                c = std::fgetc(file);
        c = std::fgetc(file);
    }
    // The end of the file and a character that is no digit both return false, with value
    // untouched.
    if (c == EOF || !std::isdigit(c))
        return false;
    value = 0;
    while (c != EOF && std::isdigit(c)) {
        // Growth stops once value passes 100000, so it peaks at 1000009 and cannot overflow
        // however many digits follow.
        value = value > 100000 ? value : value * 10 + std::uint32_t(c - '0');
        c = std::fgetc(file);
    }
    return true;
}

HeightField readBitmapPbm(const Source &source, std::FILE *file, bool plain, std::int64_t width,
                          std::int64_t height, std::int64_t maxPixels)
{
    checkSize(source.name, width, height, maxPixels);
    // Raw rows are padded to whole bytes: 10 pixels take 2.
    const std::size_t rowBytes = (std::size_t(width) + 7) / 8;
    // Plain pixels need no separators, so one byte each is the least the file must hold;
    // whitespace and comments only add to it.
    checkHolds(source, file, plain ? std::uint64_t(width) * height : rowBytes * height,
               "bytes of pixels");
    HeightField field = makeField(int(width), int(height), SampleDepth::U8);
    std::vector<unsigned char> row(rowBytes);
    for (int y = 0; y < field.height; ++y) {
        std::uint8_t *out = field.heights.data() + field.index(0, y);
        if (!plain)
            readExactly(source, file, row.data(), rowBytes);
        for (int x = 0; x < field.width; ++x) {
            int bit;
            if (plain) {
                // One character is one pixel, so 0110 is four pixels; plainNumber would swallow it
                // as a single number.
                int c = std::fgetc(file);
                while (c != EOF && (std::isspace(c) || c == '#')) {
                    if (c == '#')
                        while (c != EOF && c != '\n')
                            c = std::fgetc(file);
                    c = std::fgetc(file);
                }
                if (c != '0' && c != '1')
                    throw truncatedError(source.name, "it ends inside its pixels");
                bit = c - '0';
            } else {
                // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
                bit = (row[std::size_t(x) / 8] >> (7 - x % 8)) & 1;
            }
            // A set bit is black.
            out[x] = bit ? 0 : 255;
        }
    }
    return field;
}

} // namespace

HeightField readNetpbm(const Source &source, std::int64_t maxPixels)
{
    const std::string &name = source.name;
    File owned = openFile(source);
    std::FILE *file = owned.get();
    char magic[2] = {};
    if (std::fread(magic, 1, 2, file) != 2)
        throw openError(name, "its header is damaged or incomplete");
    // Kinds 1 to 3 are text and 4 to 6 bytes; each three run bitmap, grey, colour.
    const int kind = magic[1] - '0';
    const bool plain = kind <= 3;
    const std::int64_t width = number(name, nextField(name, file, true), "width");
    const std::int64_t height = number(name, nextField(name, file, true), "height");
    // Bitmaps have no maxval field; reading one would eat their first pixels.
    if (kind == 1 || kind == 4)
        return readBitmapPbm(source, file, plain, width, height, maxPixels);
    const std::int64_t maxval = number(name, nextField(name, file, true), "maxval");
    if (maxval < 1 || maxval > 65535)
        throw openError(name, "its maxval " + std::to_string(maxval) + " is outside 1 to 65535");
    // Checked ahead of the products below and of the allocation, which both grow with the claimed
    // size.
    checkSize(name, width, height, maxPixels);
    const std::size_t channels = kind == 3 || kind == 6 ? 3 : 1;
    const bool wide = maxval > 255;
    const std::uint64_t samples = std::uint64_t(width) * std::uint64_t(height) * channels;
    // A plain sample takes a digit and a separator, the last one a digit.
    if (plain)
        checkHolds(source, file, 2 * samples - 1, "bytes of samples");
    else
        checkHolds(source, file, samples * (wide ? 2 : 1), "bytes of samples");
    HeightField field =
        makeField(int(width), int(height), wide ? SampleDepth::U16 : SampleDepth::U8);
    // With maxval 15, a sample of 7 becomes 7 * 255 / 15 = 119. Wide samples are stored as they
    // come, not stretched, so a maxval of 1023 fills just the bottom of the 16-bit range.
    const auto store = [&](std::size_t i, std::uint32_t value) {
        if (wide)
            field.wide[i] = std::uint16_t(value);
        else
            field.heights[i] = maxval == 255 ? std::uint8_t(value)
                                             : std::uint8_t(value * 255 / std::uint32_t(maxval));
    };
    const std::size_t w = std::size_t(width);
    std::vector<unsigned char> row(plain ? 0 : w * channels * (wide ? 2 : 1));
    for (std::size_t y = 0; y < std::size_t(height); ++y) {
        if (!plain)
            readExactly(source, file, row.data(), row.size());
        for (std::size_t x = 0; x < w; ++x) {
            std::uint32_t value = 0;
            if (plain) {
                // Each channel is read though the first alone is kept; skipping the others would
                // take green for the next pixel's red.
                for (std::size_t c = 0; c < channels; ++c) {
                    std::uint32_t sample = 0;
                    if (!plainNumber(file, sample))
                        throw truncatedError(name, "it ends inside its samples");
                    if (c == 0)
                        value = sample;
                }
            } else if (wide) {
                const unsigned char *s = row.data() + x * channels * 2;
                // High byte first: the bytes 1 and 2 make 258.
                value = std::uint32_t(s[0] << 8 | s[1]);
            } else {
                value = row[x * channels];
            }
            store(y * w + x, value);
        }
    }
    return field;
}

HeightField readPfm(const Source &source, std::int64_t maxPixels)
{
    const std::string &name = source.name;
    File owned = openFile(source);
    std::FILE *file = owned.get();
    char magic[2] = {};
    if (std::fread(magic, 1, 2, file) != 2)
        throw openError(name, "its header is damaged or incomplete");
    const int channels = magic[1] == 'F' ? 3 : 1;
    // Comments are off for these fields, so a # stays in the text and number refuses it.
    const std::int64_t width = number(name, nextField(name, file, false), "width");
    const std::int64_t height = number(name, nextField(name, file, false), "height");
    // This field takes just one whitespace byte with it, so the samples start at the next read. Of
    // the scale only the sign is used later, not the size.
    const std::string scaleText = nextField(name, file, false);
    char *end = nullptr;
    const double scale = std::strtod(scaleText.c_str(), &end);
    if (*end != '\0' || scale == 0 || scale != scale)
        throw openError(name, "its header's scale \"" + scaleText + "\" is not a non-zero number");
    checkSize(name, width, height, maxPixels);
    // Four bytes per channel; a colour map keeps only the first float of each three.
    const std::size_t w = std::size_t(width), rowBytes = w * 4 * std::size_t(channels);
    checkHolds(source, file, std::uint64_t(rowBytes) * std::uint64_t(height), "bytes of samples");
    HeightField field = makeField(int(width), int(height), SampleDepth::F32);
    // A negative scale means little-endian samples; rows run bottom to top.
    const bool swap = (scale < 0) != (std::endian::native == std::endian::little);
    std::vector<char> row(rowBytes);
    // The test comes before the decrement, so y runs from height - 1 to 0 and the file's first row
    // lands at the bottom. With an unsigned y, a test of y >= 0 would never end the loop.
    for (std::size_t y = std::size_t(height); y-- > 0;) {
        readExactly(source, file, row.data(), rowBytes);
        float *out = field.real.data() + y * w;
        for (std::size_t x = 0; x < w; ++x) {
            // The bits stay an integer until their bytes are in order, as a float holding swapped
            // bytes could be a signalling NaN that changes when copied.
            std::uint32_t bits;
            std::memcpy(&bits, row.data() + x * 4 * std::size_t(channels), 4);
            if (swap)
                bits = __builtin_bswap32(bits);
            std::memcpy(out + x, &bits, 4);
        }
    }
    return field;
}

} // namespace depthread
