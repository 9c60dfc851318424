/*
 * Computes the derivative in working images held by the object. The target is written only by the
 * final merge, after the steps that read the grey plane.
 */
#include "plugin/sobelFilter.h"

#include "plugin/greyPlane.h"

#include <opencv2/imgproc.hpp>

#include <stdexcept>

namespace glimra {

void SobelFilter::prepare(const cv::Mat &input)
{
    source = &input;
    grey = greyPlane(*source);
    derivative.create(grey.size(), CV_16SC1);
    result.create(grey.size(), CV_8UC1);
}

void SobelFilter::setOutput(cv::Mat &output) { target = &output; }

void SobelFilter::process()
{
    if (source == nullptr || target == nullptr)
        throw std::logic_error("SobelFilter used before prepare and setOutput");
    // Border pixels are replicated, as the library's C derivative operator does.
    cv::Sobel(grey, derivative, CV_16S, 1, 1, 3, 1.0, 0.0, cv::BORDER_REPLICATE);
    // Negative values become 0 and those above 255 become 255: -40 gives 0, 300 gives 255.
    derivative.convertTo(result, CV_8U);
    const cv::Mat planes[] = {result, result, result, result};
    cv::merge(planes, 4, *target);
}

} // namespace glimra
