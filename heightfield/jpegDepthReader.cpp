// JPEG through libjpeg: grey pictures give their samples, colour ones their
// red channel (CMYK as its red, C x K / 255). A file that ends before its
// last row is refused: libjpeg would fill the missing rows with grey.
#include "heightfield/depthReaders.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace depthread {

namespace {

// libjpeg knows just base, through info->err. It must stay the first member, since the callbacks
// cast that pointer back to JpegErrors to reach the rest.
struct JpegErrors {
    jpeg_error_mgr base{};
    std::jmp_buf jump{};
    bool endedEarly = false;
    char message[JMSG_LENGTH_MAX] = {};
};

// libjpeg requires that error_exit does not return, so the text is saved and control jumps to the
// setjmp of readHeader or decode, whichever ran last.
[[noreturn]] void onError(j_common_ptr info)
{
    auto *errors = reinterpret_cast<JpegErrors *>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void onMessage(j_common_ptr info, int level)
{
    // Level -1 is a warning; the end of the data before the last row is the
    // one that leaves a partial picture.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<JpegErrors *>(info->err)->endedEarly = true;
}

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

// info starts zeroed, so the destructor finds nothing to free if jpeg_create_decompress fails
// before setting up its memory.
struct Decompressor {
    jpeg_decompress_struct info{};
    ~Decompressor() { jpeg_destroy_decompress(&info); }
};

// Between setjmp and the end nothing has a destructor: errors return by longjmp.
bool readHeader(Decompressor &jpeg, JpegErrors &errors, std::FILE *file)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_create_decompress(&jpeg.info);
    jpeg_stdio_src(&jpeg.info, file);
    jpeg_read_header(&jpeg.info, TRUE);
    // libjpeg turns YCCK into CMYK but not into RGB, so four-channel pictures stay CMYK and decode
    // works out their red.
    if (jpeg.info.jpeg_color_space == JCS_GRAYSCALE)
        jpeg.info.out_color_space = JCS_GRAYSCALE;
    else if (jpeg.info.jpeg_color_space == JCS_CMYK || jpeg.info.jpeg_color_space == JCS_YCCK)
        jpeg.info.out_color_space = JCS_CMYK;
    else
        jpeg.info.out_color_space = JCS_RGB;
    return true;
}

bool decode(Decompressor &jpeg, JpegErrors &errors, HeightField &field, std::vector<JSAMPLE> &row,
            const Source &source)
{
    // The jump set in readHeader died when that function returned, so a new one is needed before
    // the next libjpeg call.
    if (setjmp(errors.jump))
        return false;
    jpeg_start_decompress(&jpeg.info);
    const int channels = jpeg.info.output_components;
    // The buffer belongs to readJpeg, so a jump out of here does not leak it.
    row.resize(std::size_t(jpeg.info.output_width) * std::size_t(channels));
    while (jpeg.info.output_scanline < jpeg.info.output_height) {
        // Read before the call below, which advances output_scanline.
        const int y = int(jpeg.info.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&jpeg.info, rows, 1);
        std::uint8_t *out = field.heights.data() + field.index(0, y);
        for (std::size_t x = 0; x < std::size_t(field.width); ++x) {
            const JSAMPLE *s = row.data() + x * std::size_t(channels);
            // C and K are taken as inverted, 255 meaning no ink: C 200 with K 128 gives 25600 /
            // 255 = 100.
            out[x] = channels == 4 ? std::uint8_t(s[3] * s[0] / 255) : s[0];
        }
        if (channels == 3)
            lookForColour(source, row.data(), std::size_t(field.width), 3);
    }
    jpeg_finish_decompress(&jpeg.info);
    return true;
}

} // namespace

HeightField readJpeg(const Source &source, std::int64_t maxPixels)
{
    const std::string &name = source.name;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(source.path.c_str(), "rb"));
    if (!file)
        throw openError(name, "it cannot be read");
    Decompressor jpeg;
    JpegErrors errors;
    jpeg.info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    if (!readHeader(jpeg, errors, file.get())) {
        // A header cut short can raise the end-of-data warning first and a hard error after it, so
        // the flag is tested before the message is used.
        if (errors.endedEarly)
            throw truncatedError(name, "the JPEG data ends inside its header");
        throw openError(name, std::string("the JPEG header is damaged (") + errors.message + ")");
    }
    // Works out the output size without starting the decoder, so checkSize runs before makeField
    // allocates.
    jpeg_calc_output_dimensions(&jpeg.info);
    checkSize(name, jpeg.info.output_width, jpeg.info.output_height, maxPixels);
    HeightField field =
        makeField(int(jpeg.info.output_width), int(jpeg.info.output_height), SampleDepth::U8);
    std::vector<JSAMPLE> row;
    if (!decode(jpeg, errors, field, row, source)) {
        if (errors.endedEarly)
            throw truncatedError(name, "the JPEG data ends before its last row");
        throw openError(name, std::string("the JPEG data is damaged (") + errors.message + ")");
    }
    // Running out of data is only a warning to libjpeg, so decode can return true with filler rows
    // in the field.
    if (errors.endedEarly)
        throw truncatedError(name, "the JPEG data ends before its last row");
    return field;
}

} // namespace depthread
