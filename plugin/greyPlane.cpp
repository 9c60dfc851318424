#include "plugin/greyPlane.h"

#include <opencv2/imgproc.hpp>

namespace glimra {

cv::Mat greyPlane(const cv::Mat &image)
{
    cv::Mat grey;
    // Channel 0 is weighted as red: the record's byte order is taken as it is.
    cv::cvtColor(image, grey, cv::COLOR_RGBA2GRAY);
    return grey;
}

} // namespace glimra
