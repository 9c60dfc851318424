/*
 * Recognises deep depth maps by their first bytes and reads them into a HeightField, and holds
 * helpers in depthread for errors, size checks and allocation. readDepthMapFile rejects folders
 * and missing paths, lets sniffDepthFile choose the reader, and checks the result for undefined
 * samples. Pictures with 8-bit samples are sorted under Other and so refused here.
 */
#include "depthMapFile.h"

#include "depthReaders.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace depthread {

// Returns the exception instead of throwing it, so the throw stays visible at the call.
std::runtime_error openError(const std::string &path, const std::string &reason)
{
    return std::runtime_error("Cannot open \"" + path + "\": " + reason);
}

void checkSize(const std::string &path, std::int64_t width, std::int64_t height,
               std::int64_t maxPixels)
{
    if (width < 1 || height < 1)
        throw openError(path, "the header gives no pixels (" + std::to_string(width) + " x " +
                                  std::to_string(height) + ")");
    // Compared one side at a time first, so the product cannot overflow.
    if (width > maxPixels || height > maxPixels || width * height > maxPixels)
        throw openError(path, std::to_string(width) + " x " + std::to_string(height) +
                                  " pixels is larger than the " + std::to_string(maxPixels) +
                                  " pixels an image can hold");
}

void checkDefined(const std::string &path, const HeightField &field)
{
    // Integer samples cannot be NaN or infinite, so just the float depth is scanned.
    if (field.depth != SampleDepth::F32)
        return;
    // Counts to the end rather than stopping at the first, so the message can tell one stray
    // sample from a largely empty map.
    std::size_t undefined = 0;
    for (float h : field.real)
        undefined += !std::isfinite(h);
    if (undefined > 0)
        throw openError(path, "it has " + std::to_string(undefined) +
                                  " undefined samples (not a number or infinite); every pixel "
                                  "needs a height");
}

HeightField makeField(int width, int height, SampleDepth depth)
{
    // Exactly one of the three sample vectors is sized, the one that belongs to depth; the others
    // stay empty. Width and height must be set before sampleCount() is asked.
    HeightField field;
    field.width = width;
    field.height = height;
    field.depth = depth;
    const std::size_t count = field.sampleCount();
    switch (depth) {
    case SampleDepth::U8: field.heights.resize(count); break;
    case SampleDepth::U16: field.wide.resize(count); break;
    case SampleDepth::F32: field.real.resize(count); break;
    }
    return field;
}

} // namespace depthread

namespace {

// The maxval of a P5 header, or -1 when the bytes are no P5 header.
long pgmMaxval(const unsigned char *bytes, std::size_t size)
{
    // Starts after the two magic characters and reads width, height and maxval in turn: "P5 640
    // 480 65535" gives 65535.
    std::size_t i = 2;
    long fields[3] = {};
    for (long &field : fields) {
        // Whitespace and comments up to the next number.
        while (i < size && (std::isspace(bytes[i]) || bytes[i] == '#')) {
            // Stops at the newline, which the outer loop then skips as whitespace, so several
            // comment lines in a row work.
            if (bytes[i] == '#')
                while (i < size && bytes[i] != '\n')
                    ++i;
            else
                ++i;
        }
        // Also reached when long comments push the numbers past the bytes that were read; the file
        // then counts as no deep PGM.
        if (i >= size || !std::isdigit(bytes[i]))
            return -1;
        while (i < size && std::isdigit(bytes[i]) && field < 1000000000)
            field = field * 10 + (bytes[i++] - '0');
    }
    return fields[2];
}

} // namespace

DepthFileKind sniffDepthFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char head[512] = {};
    // A file shorter than the buffer makes the read fail, but gcount() still gives the bytes that
    // arrived. A file that cannot be opened gives 0 and ends as Other.
    in.read(reinterpret_cast<char *>(head), sizeof head);
    const std::size_t size = std::size_t(in.gcount());
    if (size < 8)
        return DepthFileKind::Other;
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The IHDR chunk comes first; its bit depth is byte 24 of the file.
    if (std::memcmp(head, kPng, 8) == 0)
        return size > 24 && head[24] == 16 ? DepthFileKind::Png : DepthFileKind::Other;
    if ((std::memcmp(head, "II", 2) == 0 || std::memcmp(head, "MM", 2) == 0))
        return depthread::isDeepTiff(path) ? DepthFileKind::Tiff : DepthFileKind::Other;
    // A maxval up to 255 means one byte per sample; from 256 on a PGM stores two.
    if (head[0] == 'P' && head[1] == '5')
        return pgmMaxval(head, size) > 255 ? DepthFileKind::Pgm : DepthFileKind::Other;
    // Both the grey (Pf) and the colour (PF) form are passed on to the PFM reader.
    if (head[0] == 'P' && (head[1] == 'f' || head[1] == 'F') && std::isspace(head[2]))
        return DepthFileKind::Pfm;
    return DepthFileKind::Other;
}

HeightField readDepthMapFile(const std::string &path, std::int64_t maxPixels)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // Asked before exists(), which is true for a folder as well. With the error code these calls
    // return false instead of throwing, so a path that cannot be examined is reported as missing.
    if (fs::is_directory(path, error))
        throw depthread::openError(path, "it is a folder, not a picture");
    if (!fs::exists(path, error))
        throw depthread::openError(path, "no such file");
    HeightField field;
    switch (sniffDepthFile(path)) {
    case DepthFileKind::Png: field = depthread::readPng(path, maxPixels); break;
    case DepthFileKind::Tiff: field = depthread::readTiff(path, maxPixels); break;
    case DepthFileKind::Pgm: field = depthread::readPgm(path, maxPixels); break;
    case DepthFileKind::Pfm: field = depthread::readPfm(path, maxPixels); break;
    case DepthFileKind::Other:
        throw depthread::openError(path, "it is no 16-bit or float depth map");
    }
    // Done once here, after whichever reader ran, so a float map from any of the formats is held
    // to the same rule.
    depthread::checkDefined(path, field);
    return field;
}
