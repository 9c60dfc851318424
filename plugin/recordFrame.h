// The frame every export shares: check the two records, make a library
// image of the input, run the filter, write its result into the output
// record as one block. Nothing escapes: an error leaves the output as it was.
#pragma once

#include "tfimage.h"

#include <opencv2/core.hpp>

namespace glimra {

// True when both records can be read and written without going out of
// bounds: non-null, with pixels, sizes of at least 1, a byte size that fits
// a signed 32-bit count, and the same width and height.
bool recordsUsable(const TFImage *input, const TFImage *output) noexcept;

// A 4-channel 8-bit image over the record's pixel block. The block already
// has the image's layout, so it is taken as it is, without a copy; filters
// only read it and the output is written after the last read, so input and
// output may be the same record.
cv::Mat imageFromRecord(const TFImage &record);

// Copies width x height x 4 bytes of `image` into the record as one block.
// Throws std::logic_error, writing nothing, when the image is not a
// continuous 4-channel 8-bit image of the record's size.
void imageToRecord(const cv::Mat &image, TFImage &record);

// `filter` maps the input image to a new 4-channel result image.
template <typename Filter>
void runFrame(const TFImage *input, TFImage *output, Filter &&filter) noexcept
{
    if (!recordsUsable(input, output))
        return;
    try {
        const cv::Mat result = filter(imageFromRecord(*input));
        imageToRecord(result, *output);
    } catch (...) {
        // A host cannot receive a C++ exception; the output stays untouched.
    }
}

} // namespace glimra
