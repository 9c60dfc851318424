// BMP: our own parser for the uncompressed layouts (1, 4 and 8-bit palette,
// 16, 24 and 32-bit, with or without bit-field masks, bottom-up or
// top-down). The first channel, red, is the height; a channel of fewer than
// 8 bits is shifted up to 8, as the program's earlier decoder did.
// Run-length coded files go to the picture module.
#include "heightfield/depthReaders.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace depthread {

namespace {

// Joins single bytes, so it works at any address and in any host byte order. Each byte is widened
// before its shift, as a high byte moved up by 24 could overflow an int.
std::uint32_t le32(const unsigned char *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const unsigned char *p) { return std::uint16_t(p[0] | p[1] << 8); }

// Closes the file on every way out of readBmp, including the many throws; unique_ptr does not call
// it for a null handle.
struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

// A channel under a bit mask, widened to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0, bits = 0;

    // Finds where the mask's run of ones starts and how long it is: 0x7c00 gives shift 10 and 5
    // bits.
    explicit Channel(std::uint32_t m) : mask(m)
    {
        if (!mask)
            return;
        // Ends only because a zero mask has already returned.
        while (!((mask >> shift) & 1))
            ++shift;
        while (bits < 32 && ((mask >> (shift + bits)) & 1))
            ++bits;
    }
    std::uint8_t operator()(std::uint32_t pixel) const
    {
        if (!mask)
            return 0;
        std::uint32_t value = (pixel & mask) >> shift;
        if (bits >= 8)
            return std::uint8_t(value);
        // A full 5-bit channel, 31, becomes 31 << 3 = 248, not 255.
        return std::uint8_t(value << (8 - bits));
    }
};

} // namespace

// Works in a fixed order: header, size checks, masks or palette, file length, and only then the
// field and its rows. The field is thus not allocated for a file too short for its own header.
// Failures are thrown as errors carrying the source's name.
HeightField readBmp(const Source &source, std::int64_t maxPixels)
{
    const std::string &name = source.name;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(source.path.c_str(), "rb"));
    if (!file)
        throw openError(name, "it cannot be read");
    // Room for the 14-byte file header and an info header of up to 124 bytes. A short read is fine
    // as long as the fields used below were read.
    unsigned char head[14 + 124] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file.get());
    // 26 bytes is the least that holds the file header and the smallest info header, of 12 bytes.
    if (got < 14 + 12)
        throw truncatedError(name, "its BMP header is incomplete");
    const std::uint32_t dataOffset = le32(head + 10), infoSize = le32(head + 14);
    const unsigned char *info = head + 14;
    std::int64_t width, height;
    int bitCount;
    std::uint32_t compression = 0, colours = 0;
    // The 12-byte header keeps its sizes in 16-bit fields and has no compression or colour count,
    // so those stay 0.
    bool core = infoSize == 12;
    if (core) {
        width = le16(info + 4);
        height = std::int16_t(le16(info + 6));
        bitCount = le16(info + 10);
    } else if (infoSize >= 40 && got >= 14 + 40) {
        width = std::int32_t(le32(info + 4));
        height = std::int32_t(le32(info + 8));
        bitCount = le16(info + 14);
        compression = le32(info + 16);
        colours = le32(info + 32);
    } else {
        throw openError(name, "its BMP header is damaged");
    }
    // Run-length codes and embedded JPEG or PNG data are left to the module.
    if (compression != 0 && compression != 3 && compression != 6)
        return readThroughModule(source, maxPixels);
    // A negative height marks rows stored from the top. The value is held in 64 bits, so even the
    // lowest 32-bit number can be negated.
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    checkSize(name, width, height, maxPixels);

    std::uint32_t masks[3] = {};
    if (bitCount == 16 && compression == 0) {
        // The fixed layout of 16-bit pixels without masks: five bits per channel, red highest.
        masks[0] = 0x7c00, masks[1] = 0x03e0, masks[2] = 0x001f;
    } else if (bitCount == 32 && compression == 0) {
        masks[0] = 0xff0000, masks[1] = 0xff00, masks[2] = 0xff;
    } else if (compression == 3 || compression == 6) {
        // The masks follow a 40-byte header, or lie inside a longer one.
        if (got < 14 + 40 + 12 || (bitCount != 16 && bitCount != 32))
            throw openError(name, "its BMP bit-field masks are damaged");
        // Offset 40 serves both cases, since the masks follow a 40-byte header at the same place
        // where a longer one holds them. Red is the one read, being the height.
        masks[0] = le32(info + 40);
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32)
        throw openError(name, "its BMP depth of " + std::to_string(bitCount) +
                                  " bits per pixel is not one a BMP has");

    // The palette's red entries, for 8 bits or fewer.
    std::uint8_t paletteRed[256] = {};
    if (bitCount <= 8) {
        // A count of 0 means a full palette, and one too large for the bit depth is treated the
        // same: 4 bits give 16 entries.
        const std::size_t entries =
            colours && colours <= (1u << bitCount) ? colours : (1u << bitCount);
        // Entries are blue, green, red, with a fourth byte except after the 12-byte header; red is
        // at offset 2 either way.
        const std::size_t entryBytes = core ? 3 : 4;
        std::vector<unsigned char> palette(entries * entryBytes);
        if (std::fseek(file.get(), long(14 + infoSize), SEEK_SET) != 0 ||
            std::fread(palette.data(), 1, palette.size(), file.get()) != palette.size())
            throw truncatedError(name, "its BMP palette is incomplete");
        for (std::size_t i = 0; i < entries; ++i)
            paletteRed[i] = palette[i * entryBytes + 2];
    }

    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 gives
    // 16 bytes.
    const std::size_t stride = (std::size_t(width) * std::size_t(bitCount) + 31) / 32 * 4;
    const std::int64_t length = fileLength(source.path);
    const std::uint64_t need = std::uint64_t(stride) * std::uint64_t(height);
    // The offset is compared first, because the unsigned subtraction after it would wrap for a
    // file shorter than the offset.
    if (length < 0 || std::uint64_t(length) < dataOffset ||
        std::uint64_t(length) - dataOffset < need)
        throw truncatedError(name,
                             "the BMP header promises " + std::to_string(need) +
                                 " bytes of pixels, the file holds " +
                                 std::to_string(length < 0 || std::uint64_t(length) < dataOffset
                                                    ? 0
                                                    : std::uint64_t(length) - dataOffset));
    if (std::fseek(file.get(), long(dataOffset), SEEK_SET) != 0)
        throw openError(name, "it cannot be read");

    HeightField field = makeField(int(width), int(height), SampleDepth::U8);
    const Channel red(masks[0]);
    std::vector<unsigned char> row(stride);
    for (std::int64_t r = 0; r < height; ++r) {
        if (std::fread(row.data(), 1, stride, file.get()) != stride)
            throw truncatedError(name, "it ends inside its pixels");
        // Rows are read in file order and placed by y: in a bottom-up file of 10 rows the first
        // one read goes to y = 9.
        const int y = int(topDown ? r : height - 1 - r);
        std::uint8_t *out = field.heights.data() + field.index(0, y);
        const unsigned char *in = row.data();
        for (std::size_t x = 0; x < std::size_t(width); ++x) {
            switch (bitCount) {
            // The leftmost pixel is the highest bit: x = 9 is bit 6 of byte 1.
            case 1: out[x] = paletteRed[(in[x / 8] >> (7 - x % 8)) & 1]; break;
            // The left pixel of each pair is the high half: x = 3 is the low half of byte 1.
            case 4: out[x] = paletteRed[(in[x / 2] >> (x % 2 ? 0 : 4)) & 15]; break;
            case 8: out[x] = paletteRed[in[x]]; break;
            case 16: out[x] = red(le16(in + 2 * x)); break;
            // Pixels are stored blue, green, red, so red is the third byte.
            case 24: out[x] = in[3 * x + 2]; break;
            default: out[x] = red(le32(in + 4 * x)); break;
            }
        }
        // Receives the raw row and the bytes per pixel, 3 or 4. Only these two layouts keep
        // whole-byte channels at fixed places; palette, 16-bit and masked rows are not passed on.
        if (bitCount == 24 || (bitCount == 32 && compression == 0))
            lookForColour(source, in, std::size_t(width), bitCount / 8);
    }
    return field;
}

} // namespace depthread
