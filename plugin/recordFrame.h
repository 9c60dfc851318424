// The frame every export shares: check the two records, look at both pixel
// blocks as library images, run the filter. Nothing escapes: an error
// leaves the output record as it was.
#pragma once

#include "record/tfimage.h"

#include <opencv2/core.hpp>

namespace glimra {

// True when both records can be read and written without going out of
// bounds: non-null, with pixels, sizes of at least 1, a byte size that fits
// a signed 32-bit count, and the same width and height.
bool recordsUsable(const TFImage *input, const TFImage *output) noexcept;

// A 4-channel 8-bit image over the record's pixel block. The block already
// has the image's layout, so it is taken as it is: no copy in, no copy out.
cv::Mat imageOverRecord(const TFImage &record);

// True when the pixel blocks of the two images have any byte in common.
bool blocksOverlap(const cv::Mat &a, const cv::Mat &b);

// Copies the whole block of `from` into `to` (same size and type), also
// when the two blocks overlap.
void copyBlock(const cv::Mat &from, cv::Mat &to);

// Runs filter(source, target) over the input and output blocks. A filter
// does everything that can fail, and all its reading of `source`, before it
// first writes `target`, and then only writes it. So an error leaves the
// output untouched, and input and output may be the same record (or
// overlap): the source is used up before the target is written.
template <typename Filter>
void runFrame(const TFImage *input, TFImage *output, Filter &&filter) noexcept
{
    if (!recordsUsable(input, output))
        return;
    try {
        const cv::Mat source = imageOverRecord(*input);
        cv::Mat target = imageOverRecord(*output);
        filter(source, target);
        // Some operations give their destination a new block instead of
        // filling the one they were handed (the library's inverse log-polar
        // map does); the result is then brought into the record.
        if (target.data != reinterpret_cast<uchar *>(output->pixels)) {
            cv::Mat record = imageOverRecord(*output);
            copyBlock(target, record);
        }
    } catch (...) {
        // A host cannot receive a C++ exception; the output stays untouched.
    }
}

} // namespace glimra
