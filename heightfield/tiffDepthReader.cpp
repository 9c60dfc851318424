// TIFF: the first directory's tags are read through libtiff, so the size is
// checked before any strip or tile is decoded. Strips of interleaved samples,
// the common layout, are decoded by libtiff straight into the field; OpenCV's
// decoder reads the other layouts (tiles, separate planes).
#include "depthReaders.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <tiffio.h>

#include <algorithm>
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
    return std::unique_ptr<TIFF, TiffCloser>(TIFFOpen(path.c_str(), "r"));
}

struct TiffHeader {
    std::uint32_t width = 0, height = 0, rowsPerStrip = 0;
    std::uint16_t bitsPerSample = 1, sampleFormat = SAMPLEFORMAT_UINT, samplesPerPixel = 1,
                  planar = PLANARCONFIG_CONTIG;
    bool tiled = false;
};

TiffHeader headerOf(TIFF *tiff)
{
    TiffHeader header;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &header.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &header.height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &header.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &header.sampleFormat);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &header.samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &header.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &header.rowsPerStrip);
    header.tiled = TIFFIsTiled(tiff) != 0;
    return header;
}

// The depth of samples libtiff can hand over as they are, if any.
bool plainDepth(const TiffHeader &h, SampleDepth &depth)
{
    if (h.sampleFormat == SAMPLEFORMAT_UINT && h.bitsPerSample == 8)
        depth = SampleDepth::U8;
    else if (h.sampleFormat == SAMPLEFORMAT_UINT && h.bitsPerSample == 16)
        depth = SampleDepth::U16;
    else if (h.sampleFormat == SAMPLEFORMAT_IEEEFP && h.bitsPerSample == 32)
        depth = SampleDepth::F32;
    else
        return false;
    return !h.tiled && h.samplesPerPixel >= 1 &&
           (h.planar == PLANARCONFIG_CONTIG || h.samplesPerPixel == 1) && h.rowsPerStrip > 0;
}

void *samplesOf(HeightField &field)
{
    switch (field.depth) {
    case SampleDepth::U8: return field.heights.data();
    case SampleDepth::U16: return field.wide.data();
    case SampleDepth::F32: return field.real.data();
    }
    return nullptr;
}

// Decodes strip after strip; one channel goes straight to its rows, several
// through a strip buffer that gives up the first. False on a damaged strip.
bool readStrips(TIFF *tiff, const TiffHeader &h, HeightField &field)
{
    const std::size_t sampleBytes = h.bitsPerSample / 8u, channels = h.samplesPerPixel;
    const std::size_t rowBytes = std::size_t(h.width) * sampleBytes;
    auto *out = static_cast<std::uint8_t *>(samplesOf(field));
    const std::uint32_t rowsPerStrip = std::min(h.rowsPerStrip, h.height);
    std::vector<std::uint8_t> strip(channels > 1 ? rowBytes * channels * rowsPerStrip : 0);
    for (std::uint32_t top = 0, index = 0; top < h.height; top += rowsPerStrip, ++index) {
        const std::uint32_t rows = std::min(rowsPerStrip, h.height - top);
        std::uint8_t *rowsOut = out + std::size_t(top) * rowBytes;
        const tmsize_t size = tmsize_t(rowBytes * channels * rows);
        if (channels == 1) {
            if (TIFFReadEncodedStrip(tiff, index, rowsOut, size) != size)
                return false;
            continue;
        }
        if (TIFFReadEncodedStrip(tiff, index, strip.data(), size) != size)
            return false;
        const std::size_t pixels = std::size_t(rows) * h.width;
        for (std::size_t i = 0; i < pixels; ++i)
            std::memcpy(rowsOut + i * sampleBytes, strip.data() + i * channels * sampleBytes,
                        sampleBytes);
    }
    return true;
}

// The red channel of OpenCV's blue-green-red order, or the only one.
int firstChannel(int channels) { return channels >= 3 ? 2 : 0; }

template <class Sample>
void copyChannel(const cv::Mat &picture, Sample *out)
{
    const int channels = picture.channels(), first = firstChannel(channels);
    for (int y = 0; y < picture.rows; ++y) {
        const auto *row = picture.ptr<Sample>(y);
        for (int x = 0; x < picture.cols; ++x)
            *out++ = row[std::size_t(x) * std::size_t(channels) + std::size_t(first)];
    }
}

} // namespace

bool isDeepTiff(const std::string &path)
{
    const auto tiff = openTiff(path);
    if (!tiff)
        return false;
    const TiffHeader header = headerOf(tiff.get());
    return header.bitsPerSample > 8 || header.sampleFormat == SAMPLEFORMAT_IEEEFP;
}

HeightField readTiff(const std::string &path, std::int64_t maxPixels)
{
    TiffHeader header;
    {
        const auto tiff = openTiff(path);
        if (!tiff)
            throw openError(path, "the TIFF header is damaged");
        header = headerOf(tiff.get());
        checkSize(path, header.width, header.height, maxPixels);
        SampleDepth depth;
        if (plainDepth(header, depth)) {
            HeightField field = makeField(int(header.width), int(header.height), depth);
            if (!readStrips(tiff.get(), header, field))
                throw openError(path, "the TIFF data is damaged or truncated");
            return field;
        }
    }
    cv::Mat picture = cv::imread(path, cv::IMREAD_UNCHANGED);
    if (picture.empty())
        throw openError(path, "the TIFF data is damaged, truncated or in a layout that cannot "
                              "be decoded");
    if (picture.cols != int(header.width) || picture.rows != int(header.height))
        throw openError(path, "the TIFF data does not match the size in its header");
    HeightField field;
    switch (picture.depth()) {
    case CV_8U:
        field = makeField(picture.cols, picture.rows, SampleDepth::U8);
        copyChannel(picture, field.heights.data());
        break;
    case CV_16U:
        field = makeField(picture.cols, picture.rows, SampleDepth::U16);
        copyChannel(picture, field.wide.data());
        break;
    case CV_64F:
        // Heights are written as 32-bit floats in the end anyway.
        picture.convertTo(picture, CV_MAKETYPE(CV_32F, picture.channels()));
        [[fallthrough]];
    case CV_32F:
        field = makeField(picture.cols, picture.rows, SampleDepth::F32);
        copyChannel(picture, field.real.data());
        break;
    default:
        throw openError(path, "its samples are signed integers, which are not supported "
                              "(unsigned 8 or 16 bits, or floats)");
    }
    return field;
}

} // namespace depthread
