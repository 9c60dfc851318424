// TIFF: the first directory's tags are read through libtiff, so the size is
// checked before any strip or tile is decoded; OpenCV's decoder then reads
// every layout TIFF allows (strips, tiles, planes, compressions).
#include "depthReaders.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <tiffio.h>

#include <memory>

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
    std::uint32_t width = 0, height = 0;
    std::uint16_t bitsPerSample = 1, sampleFormat = SAMPLEFORMAT_UINT;
};

bool readHeader(const std::string &path, TiffHeader &header)
{
    const auto tiff = openTiff(path);
    if (!tiff)
        return false;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &header.width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &header.height);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &header.bitsPerSample);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLEFORMAT, &header.sampleFormat);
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
    TiffHeader header;
    return readHeader(path, header) &&
           (header.bitsPerSample > 8 || header.sampleFormat == SAMPLEFORMAT_IEEEFP);
}

HeightField readTiff(const std::string &path)
{
    TiffHeader header;
    if (!readHeader(path, header))
        throw openError(path, "the TIFF header is damaged");
    checkSize(path, header.width, header.height);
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
