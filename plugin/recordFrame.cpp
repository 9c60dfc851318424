/*
 * Wraps a record's pixels as a library image without copying and gives the frame its checks and
 * block operations. The images made here don't own their pixels, so the record's block must
 * outlive them.
 */
#include "plugin/recordFrame.h"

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

size_t blockBytes(const cv::Mat &image) { return image.total() * image.elemSize(); }

} // namespace

bool recordsUsable(const TFImage *input, const TFImage *output) noexcept
{
    return recordUsable(input) && recordUsable(output) && input->width == output->width &&
           input->height == output->height;
}

cv::Mat imageOverRecord(const TFImage &record)
{
    // cv::Mat wants a mutable pointer; input images are only read.
    return cv::Mat(record.height, record.width, CV_8UC4, const_cast<TFColor32 *>(record.pixels));
}

bool blocksOverlap(const cv::Mat &a, const cv::Mat &b)
{
    const auto first = [](const cv::Mat &m) { return reinterpret_cast<uintptr_t>(m.data); };
    // Addresses are compared as half-open ranges, so blocks that only touch don't overlap: for
    // bytes 0..15 and 16..31 the second test, 16 < 16, fails.
    return first(a) < first(b) + blockBytes(b) && first(b) < first(a) + blockBytes(a);
}

void copyBlock(const cv::Mat &from, cv::Mat &to)
{
    // One flat move is right only without gaps between rows; a mismatch throws before any byte
    // changes.
    if (from.size() != to.size() || from.type() != to.type() || !from.isContinuous() ||
        !to.isContinuous())
        throw std::logic_error("copyBlock needs two continuous images of one size and type");
    if (from.data != to.data)
        std::memmove(to.data, from.data, blockBytes(from));
}

} // namespace glimra
