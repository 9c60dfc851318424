// The grey plane the filters work on.
#pragma once

#include <opencv2/core.hpp>

namespace glimra {

// 0.299 * channel 0 + 0.587 * channel 1 + 0.114 * channel 2 of a 4-channel
// 8-bit image, rounded as the library does; channel 3 is ignored.
cv::Mat greyPlane(const cv::Mat &image);

} // namespace glimra
