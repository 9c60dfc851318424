#include "recordFrame.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace glimra {

namespace {

bool recordUsable(const TFImage *record) noexcept
{
    if (record == nullptr || record->pixels == nullptr)
        return false;
    if (record->width < 1 || record->height < 1)
        return false;
    const int64_t bytes = int64_t{record->width} * record->height * 4;
    return bytes <= std::numeric_limits<int32_t>::max();
}

} // namespace

bool recordsUsable(const TFImage *input, const TFImage *output) noexcept
{
    return recordUsable(input) && recordUsable(output) && input->width == output->width &&
           input->height == output->height;
}

cv::Mat imageFromRecord(const TFImage &record)
{
    // The view is only ever read; the cast is what cv::Mat's constructor needs.
    return cv::Mat(record.height, record.width, CV_8UC4, const_cast<TFColor32 *>(record.pixels));
}

void imageToRecord(const cv::Mat &image, TFImage &record)
{
    if (image.type() != CV_8UC4 || image.rows != record.height || image.cols != record.width ||
        !image.isContinuous())
        throw std::logic_error("result image does not match the output record");
    std::memcpy(record.pixels, image.data, size_t(record.width) * size_t(record.height) * 4);
}

} // namespace glimra
