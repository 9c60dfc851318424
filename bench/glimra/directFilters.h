// The OpenCV operations of each export, called directly on a cv::Mat: the
// baseline the plug-in's frame is measured against.
#pragma once

#include <opencv2/core.hpp>

namespace direct {

cv::Mat sobel(const cv::Mat &input);
cv::Mat canny(const cv::Mat &input, int low, int high);
cv::Mat distTransform(const cv::Mat &input, int threshold);
cv::Mat contours(const cv::Mat &input, int threshold, int filled, int approximate, int epsilon);
// The same pixels drawn the way that takes quadratic time: each contour
// handed to OpenCV inside the whole list.
cv::Mat contoursFromTheWholeList(const cv::Mat &input, int threshold, int filled, int approximate,
                                 int epsilon);
cv::Mat houghLines(const cv::Mat &input);
cv::Mat houghCircles(const cv::Mat &input);
cv::Mat logPolar(const cv::Mat &input, int cx, int cy, float magnitude, int inverse);

} // namespace direct
