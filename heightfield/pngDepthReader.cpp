// PNG through libpng: the header's size is checked before the pixels are
// decoded, rows are decoded one at a time and only their first channel is
// kept, and libpng's errors become the message instead of text on stderr.
#include "heightfield/depthReaders.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace depthread {

namespace {

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    char message[256] = {};

    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

[[noreturn]] void onError(png_structp png, png_const_charp message)
{
    auto *reader = static_cast<PngReader *>(png_get_error_ptr(png));
    std::snprintf(reader->message, sizeof reader->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

// The part between setjmp and the end holds no object with a destructor:
// libpng's errors return here by longjmp. Returns false on an error.
bool readHeader(PngReader &reader, std::FILE *file, HeightField &field, int &passes,
                std::uint64_t &storedRowBytes)
{
    if (setjmp(png_jmpbuf(reader.png)))
        return false;
    png_init_io(reader.png, file);
    png_read_info(reader.png, reader.info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(reader.png, reader.info, &width, &height, &bitDepth, &colourType, &interlace,
                 nullptr, nullptr);
    const int stored = colourType == PNG_COLOR_TYPE_RGB          ? 3
                       : colourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                       : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                 : 1;
    storedRowBytes = (std::uint64_t(width) * std::uint64_t(bitDepth) * stored + 7) / 8;
    // Palette and low-depth grey come out as 8-bit samples; 16-bit ones in
    // host order. Transparency is not expanded: alpha is never a height.
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(reader.png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(reader.png);
    if (bitDepth == 16 && std::endian::native == std::endian::little)
        png_set_swap(reader.png);
    passes = png_set_interlace_handling(reader.png);
    png_read_update_info(reader.png, reader.info);
    // PNG sizes are below 2^31, so they fit an int; checkSize bounds them.
    field.width = int(width), field.height = int(height);
    field.depth = bitDepth == 16 ? SampleDepth::U16 : SampleDepth::U8;
    return true;
}

bool decodeRows(PngReader &reader, HeightField &field, std::vector<png_byte> &buffer, int passes,
                const Source &source)
{
    if (setjmp(png_jmpbuf(reader.png)))
        return false;
    const std::size_t rowBytes = png_get_rowbytes(reader.png, reader.info);
    const int channels = png_get_channels(reader.png, reader.info);
    const std::size_t width = std::size_t(field.width);
    // An interlaced picture is only complete after its last pass, so it is
    // decoded whole; otherwise one row is enough.
    const bool whole = passes > 1;
    png_byte *rows = buffer.data();
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < field.height; ++y) {
            png_byte *row = whole ? rows + std::size_t(y) * rowBytes : rows;
            png_read_row(reader.png, row, nullptr);
            if (pass + 1 < passes)
                continue;
            const std::size_t base = std::size_t(y) * width;
            if (field.depth == SampleDepth::U16) {
                const auto *samples = reinterpret_cast<const std::uint16_t *>(row);
                std::uint16_t *out = field.wide.data() + base;
                for (std::size_t x = 0; x < width; ++x)
                    out[x] = samples[x * std::size_t(channels)];
            } else {
                std::uint8_t *out = field.heights.data() + base;
                for (std::size_t x = 0; x < width; ++x)
                    out[x] = row[x * std::size_t(channels)];
                if (channels >= 3)
                    lookForColour(source, row, width, std::size_t(channels));
            }
        }
    return true;
}

} // namespace

HeightField readPng(const Source &source, std::int64_t maxPixels)
{
    const std::string &path = source.name;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(source.path.c_str(), "rb"));
    if (!file)
        throw openError(path, "it cannot be read");
    PngReader reader;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, onError, onWarning);
    if (reader.png)
        reader.info = png_create_info_struct(reader.png);
    if (!reader.png || !reader.info)
        throw std::bad_alloc();
    // libpng's own limits would refuse big pictures with a vaguer message.
    png_set_user_limits(reader.png, 0x7fffffff, 0x7fffffff);

    HeightField header;
    int passes = 1;
    std::uint64_t storedRowBytes = 0;
    if (!readHeader(reader, file.get(), header, passes, storedRowBytes))
        throw openError(path, std::string("the PNG header is damaged (") + reader.message + ")");
    checkSize(path, header.width, header.height, maxPixels);
    // Deflate packs at most 1032 bytes into one, so a file far shorter than
    // its rows cannot hold them: refused before they are allocated.
    const std::uint64_t rawBytes = std::uint64_t(header.height) * (1 + storedRowBytes);
    const std::int64_t length = fileLength(source.path);
    if (length >= 0 && std::uint64_t(length) * 1032 < rawBytes)
        throw truncatedError(path, std::to_string(header.width) + " x " +
                                       std::to_string(header.height) + " pixels need " +
                                       std::to_string(rawBytes / 1032) +
                                       " bytes of compressed data or more, the file holds " +
                                       std::to_string(length));
    HeightField field = makeField(header.width, header.height, header.depth);
    const std::size_t rowBytes = png_get_rowbytes(reader.png, reader.info);
    std::vector<png_byte> buffer(passes > 1 ? rowBytes * std::size_t(field.height) : rowBytes);
    if (!decodeRows(reader, field, buffer, passes, source))
        throw openError(path, std::string("the PNG data is damaged or truncated (") +
                                  reader.message + ")");
    return field;
}

} // namespace depthread
