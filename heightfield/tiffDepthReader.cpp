// TIFF through libtiff alone: the first directory's tags are read and
// checked against the file's length before anything is allocated; then the
// first sample of each pixel is decoded from strips or tiles, interleaved
// or in separate planes (the first plane). 8 and 16-bit unsigned samples
// keep their depth; 16, 32 and 64-bit floats become 32-bit floats.
// Palette, white-is-zero and other 8-bit colour models give the red value
// of the colour shown; pictures of fewer than 8 bits or in YCbCr, CMYK or
// Lab go through libtiff's RGBA conversion.
#include "heightfield/depthReaders.h"

#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace depthread {

namespace {

struct TiffCloser {
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};

// libtiff reports to stderr by default; its failures come back as return
// values here and become our own messages.
std::unique_ptr<TIFF, TiffCloser> openTiff(const std::string &path)
{
    static const bool quiet = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)quiet;
    return std::unique_ptr<TIFF, TiffCloser>(TIFFOpen(path.c_str(), "rm"));
}

struct TiffHeader {
    std::uint32_t width = 0, height = 0, rowsPerStrip = 0, tileWidth = 0, tileHeight = 0;
    std::uint16_t bitsPerSample = 1, sampleFormat = SAMPLEFORMAT_UINT, samplesPerPixel = 1,
                  planar = PLANARCONFIG_CONTIG, photometric = PHOTOMETRIC_MINISBLACK,
                  compression = COMPRESSION_NONE;
    bool tiled = false;
};

TiffHeader headerOf(TIFF *tiff)
{
    TiffHeader h;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &h.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h.height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &h.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &h.sampleFormat);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &h.samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &h.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &h.rowsPerStrip);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &h.compression);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &h.photometric))
        h.photometric = h.samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    h.tiled = TIFFIsTiled(tiff) != 0;
    if (h.tiled) {
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &h.tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &h.tileHeight);
    }
    return h;
}

// The depth the samples keep, or a reason they cannot be read as heights.
const char *depthOf(const TiffHeader &h, SampleDepth &depth)
{
    const std::uint16_t bits = h.bitsPerSample;
    switch (h.sampleFormat) {
    case SAMPLEFORMAT_UINT:
        if (bits <= 8) {
            depth = SampleDepth::U8;
            return nullptr;
        }
        if (bits == 16) {
            depth = SampleDepth::U16;
            return nullptr;
        }
        if (bits == 32)
            return "its samples are 32-bit unsigned integers, which are not supported "
                   "(unsigned 8 or 16 bits, or floats)";
        break;
    case SAMPLEFORMAT_IEEEFP:
        if (bits == 16 || bits == 32 || bits == 64) {
            depth = SampleDepth::F32;
            return nullptr;
        }
        break;
    case SAMPLEFORMAT_INT:
        return "its samples are signed integers, which are not supported "
               "(unsigned 8 or 16 bits, or floats)";
    default: break;
    }
    return "its sample format is not one that can be read (unsigned 8 or 16 bits, or floats)";
}

float halfToFloat(std::uint16_t half)
{
    const std::uint32_t sign = std::uint32_t(half & 0x8000) << 16;
    std::uint32_t exponent = (half >> 10) & 0x1f, mantissa = half & 0x3ff;
    std::uint32_t bits;
    if (exponent == 0x1f) {
        bits = sign | 0x7f800000u | (mantissa << 13);
    } else if (exponent != 0) {
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    } else if (mantissa == 0) {
        bits = sign;
    } else {
        // Subnormal: shift the mantissa up to a leading one.
        exponent = 113;
        while (!(mantissa & 0x400)) {
            mantissa <<= 1;
            --exponent;
        }
        bits = sign | (exponent << 23) | ((mantissa & 0x3ff) << 13);
    }
    return std::bit_cast<float>(bits);
}

// Copies one decoded block (a strip or tile) of the first plane into the
// field: columns x0 .. x0 + columns, rows y0 .. y0 + rows; step is the
// samples between pixels in the block, blockWidth its pixels per row.
struct BlockCopy {
    const TiffHeader &h;
    HeightField &field;
    std::uint8_t red[256];
    std::size_t step;

    void operator()(const std::uint8_t *block, std::uint32_t blockWidth, std::uint32_t x0,
                    std::uint32_t y0, std::uint32_t columns, std::uint32_t rows) const
    {
        const std::size_t sampleBytes = h.bitsPerSample / 8u;
        for (std::uint32_t r = 0; r < rows; ++r) {
            const std::uint8_t *in = block + std::size_t(r) * blockWidth * step * sampleBytes;
            const std::size_t base = field.index(int(x0), int(y0 + r));
            for (std::uint32_t c = 0; c < columns; ++c) {
                const std::uint8_t *s = in + std::size_t(c) * step * sampleBytes;
                switch (field.depth) {
                case SampleDepth::U8: field.heights[base + c] = red[*s]; break;
                case SampleDepth::U16: std::memcpy(&field.wide[base + c], s, 2); break;
                case SampleDepth::F32: field.real[base + c] = sampleAsFloat(s); break;
                }
            }
        }
    }

    // The samples need no conversion: one a pixel, at the field's own size.
    bool direct() const
    {
        if (step != 1)
            return false;
        switch (field.depth) {
        case SampleDepth::U8:
            for (int i = 0; i < 256; ++i)
                if (red[i] != i)
                    return false;
            return h.bitsPerSample == 8;
        case SampleDepth::U16: return true;
        case SampleDepth::F32: return h.bitsPerSample == 32;
        }
        return false;
    }
    void *samples() const
    {
        switch (field.depth) {
        case SampleDepth::U8: return field.heights.data();
        case SampleDepth::U16: return field.wide.data();
        case SampleDepth::F32: return field.real.data();
        }
        return nullptr;
    }

    float sampleAsFloat(const std::uint8_t *s) const
    {
        if (h.bitsPerSample == 16) {
            std::uint16_t half;
            std::memcpy(&half, s, 2);
            return halfToFloat(half);
        }
        if (h.bitsPerSample == 64) {
            double wide;
            std::memcpy(&wide, s, 8);
            return float(wide);
        }
        float value;
        std::memcpy(&value, s, 4);
        return value;
    }
};

// Every block of the first plane must lie inside the file, and an
// uncompressed one must hold all its bytes: checked before allocating.
void checkBlocks(TIFF *tiff, const TiffHeader &h, const std::string &name, std::int64_t length)
{
    const std::uint32_t blocks = h.tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    const std::uint32_t firstPlane = h.planar == PLANARCONFIG_SEPARATE && h.samplesPerPixel > 1
                                         ? blocks / h.samplesPerPixel
                                         : blocks;
    const tmsize_t blockSize = h.tiled ? TIFFTileSize(tiff) : TIFFStripSize(tiff);
    for (std::uint32_t i = 0; i < firstPlane; ++i) {
        const std::uint64_t offset = TIFFGetStrileOffset(tiff, i);
        const std::uint64_t bytes = TIFFGetStrileByteCount(tiff, i);
        if (length >= 0 &&
            (offset > std::uint64_t(length) || bytes > std::uint64_t(length) - offset))
            throw truncatedError(name, "block " + std::to_string(i) +
                                           " of its pixels lies past "
                                           "the end of the file (" +
                                           std::to_string(length) + " bytes)");
        // The last strip may be shorter; tiles are always whole.
        const bool lastStrip = !h.tiled && i + 1 == firstPlane;
        if (h.compression == COMPRESSION_NONE && !lastStrip && bytes < std::uint64_t(blockSize))
            throw truncatedError(name, "block " + std::to_string(i) + " holds " +
                                           std::to_string(bytes) + " of its " +
                                           std::to_string(blockSize) + " bytes");
    }
}

bool readBlocks(TIFF *tiff, const TiffHeader &h, const BlockCopy &copy)
{
    if (h.tiled) {
        if (h.tileWidth == 0 || h.tileHeight == 0)
            return false;
        std::vector<std::uint8_t> tile(std::size_t(TIFFTileSize(tiff)));
        for (std::uint32_t y = 0; y < h.height; y += h.tileHeight)
            for (std::uint32_t x = 0; x < h.width; x += h.tileWidth) {
                const tmsize_t got = TIFFReadEncodedTile(tiff, TIFFComputeTile(tiff, x, y, 0, 0),
                                                         tile.data(), tmsize_t(tile.size()));
                if (got != tmsize_t(tile.size()))
                    return false;
                copy(tile.data(), h.tileWidth, x, y, std::min(h.tileWidth, h.width - x),
                     std::min(h.tileHeight, h.height - y));
            }
        return true;
    }
    const std::uint32_t rowsPerStrip =
        std::min(std::max<std::uint32_t>(h.rowsPerStrip, 1), h.height);
    // One sample a pixel, stored as the field keeps it: decoded in place.
    if (copy.direct()) {
        auto *out = static_cast<std::uint8_t *>(copy.samples());
        const std::size_t rowBytes = std::size_t(h.width) * (h.bitsPerSample / 8u);
        for (std::uint32_t top = 0; top < h.height; top += rowsPerStrip) {
            const std::uint32_t rows = std::min(rowsPerStrip, h.height - top);
            const tmsize_t want = tmsize_t(rowBytes * rows);
            if (TIFFReadEncodedStrip(tiff, TIFFComputeStrip(tiff, top, 0),
                                     out + std::size_t(top) * rowBytes, want) != want)
                return false;
        }
        return true;
    }
    std::vector<std::uint8_t> strip(std::size_t(TIFFStripSize(tiff)));
    for (std::uint32_t top = 0; top < h.height; top += rowsPerStrip) {
        const std::uint32_t rows = std::min(rowsPerStrip, h.height - top);
        const tmsize_t want = TIFFVStripSize(tiff, rows);
        if (want <= 0 || std::size_t(want) > strip.size() ||
            TIFFReadEncodedStrip(tiff, TIFFComputeStrip(tiff, top, 0), strip.data(), want) != want)
            return false;
        copy(strip.data(), h.width, 0, top, h.width, rows);
    }
    return true;
}

// Fewer than 8 bits, or a colour model that needs converting: libtiff's
// RGBA picture, its red channel.
HeightField readAsRgba(TIFF *tiff, const TiffHeader &h, const std::string &name)
{
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff, message))
        throw openError(name, std::string("its TIFF layout cannot be decoded (") + message + ")");
    HeightField field = makeField(int(h.width), int(h.height), SampleDepth::U8);
    std::vector<std::uint32_t> rgba(field.sampleCount());
    if (!TIFFReadRGBAImageOriented(tiff, h.width, h.height, rgba.data(), ORIENTATION_TOPLEFT, 0))
        throw openError(name, "the TIFF data is damaged or truncated");
    for (std::size_t i = 0; i < rgba.size(); ++i)
        field.heights[i] = std::uint8_t(TIFFGetR(rgba[i]));
    return field;
}

// A file cut short before its first directory (often written last) is
// truncated rather than damaged.
void checkFirstDirectory(const Source &source)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(source.path.c_str(), "rb"),
                                                          std::fclose);
    unsigned char head[8] = {};
    if (!file || std::fread(head, 1, 8, file.get()) != 8)
        throw truncatedError(source.name, "its TIFF header is incomplete");
    const bool little = head[0] == 'I';
    std::uint32_t offset = 0;
    for (int i = 0; i < 4; ++i)
        offset |= std::uint32_t(head[little ? 4 + i : 7 - i]) << (8 * i);
    const std::int64_t length = fileLength(source.path);
    if (length >= 0 && std::int64_t(offset) + 2 > length)
        throw truncatedError(source.name, "its first TIFF directory, at byte " +
                                              std::to_string(offset) +
                                              ", lies past the end of the file (" +
                                              std::to_string(length) + " bytes)");
}

} // namespace

HeightField readTiff(const Source &source, std::int64_t maxPixels)
{
    const std::string &name = source.name;
    const auto owned = openTiff(source.path);
    if (!owned) {
        checkFirstDirectory(source);
        throw openError(name, "the TIFF header is damaged");
    }
    TIFF *tiff = owned.get();
    const TiffHeader h = headerOf(tiff);
    checkSize(name, h.width, h.height, maxPixels);
    SampleDepth depth = SampleDepth::U8;
    if (const char *reason = depthOf(h, depth))
        throw openError(name, reason);
    if (h.samplesPerPixel < 1)
        throw openError(name, "the TIFF header gives no samples per pixel");
    checkBlocks(tiff, h, name, fileLength(source.path));

    const bool converted = h.photometric != PHOTOMETRIC_MINISBLACK &&
                           h.photometric != PHOTOMETRIC_MINISWHITE &&
                           h.photometric != PHOTOMETRIC_RGB && h.photometric != PHOTOMETRIC_PALETTE;
    if (depth == SampleDepth::U8 && (h.bitsPerSample < 8 || converted))
        return readAsRgba(tiff, h, name);

    HeightField field = makeField(int(h.width), int(h.height), depth);
    BlockCopy copy{h, field, {}, h.planar == PLANARCONFIG_SEPARATE ? 1u : h.samplesPerPixel};
    // 8-bit samples through the colour shown: a palette's red, white-is-zero
    // inverted, grey and red as they are.
    for (int i = 0; i < 256; ++i)
        copy.red[i] =
            h.photometric == PHOTOMETRIC_MINISWHITE ? std::uint8_t(255 - i) : std::uint8_t(i);
    if (depth == SampleDepth::U8 && h.photometric == PHOTOMETRIC_PALETTE) {
        std::uint16_t *reds = nullptr, *greens = nullptr, *blues = nullptr;
        if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &reds, &greens, &blues) || !reds)
            throw openError(name, "its TIFF palette is missing");
        for (int i = 0; i < 256; ++i)
            copy.red[i] = std::uint8_t(reds[i] / 257);
    }
    if (!readBlocks(tiff, h, copy))
        throw openError(name, "the TIFF data is damaged or truncated");
    return field;
}

} // namespace depthread
