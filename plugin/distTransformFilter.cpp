/*
 * Computes distances in floating point, wraps them into bands as integers and writes the level
 * with its complement. prepare() and setOutput() keep only pointers to the caller's images, and
 * both must come before process().
 */
#include "plugin/distTransformFilter.h"

#include "plugin/greyPlane.h"

#include <opencv2/imgproc.hpp>

#include <stdexcept>

namespace glimra {

void DistTransformFilter::prepare(const cv::Mat &input)
{
    source = &input;
    grey = greyPlane(*source);
    distance.create(grey.size(), CV_32FC1);
    level.create(grey.size(), CV_8UC1);
    inverted.create(grey.size(), CV_8UC1);
    scaled.create(grey.size(), CV_32SC1);
    thresholded.create(grey.size(), CV_8UC1);
}

void DistTransformFilter::setOutput(cv::Mat &output) { target = &output; }

void DistTransformFilter::setThreshold(float value) { threshold = value; }

void DistTransformFilter::process()
{
    if (source == nullptr || target == nullptr)
        throw std::logic_error("DistTransformFilter used before prepare and setOutput");
    // The mask value is 255, not the threshold: with the threshold as mask
    // value a threshold of 0 would mask out every pixel.
    cv::threshold(grey, thresholded, threshold, 255.0, cv::THRESH_BINARY);
    cv::distanceTransform(thresholded, distance, cv::DIST_L2, cv::DIST_MASK_5);
    // A distance of 14 becomes 70000, its root 264.58, and with 0.5 added rounds to 265.
    distance.convertTo(distance, -1, 5000.0, 0.0);
    cv::pow(distance, 0.5, distance);
    distance.convertTo(scaled, CV_32S, 1.0, 0.5);
    // Wraps 265 to 9. This needs the 32-bit integers, since converting straight to 8 bits would
    // saturate at 255.
    cv::bitwise_and(scaled, cv::Scalar::all(255), scaled);
    scaled.convertTo(level, CV_8U);
    // Negating and adding 255 gives 255 - L, here 246.
    scaled.convertTo(scaled, -1, -1.0, 0.0);
    cv::add(scaled, cv::Scalar::all(255), scaled);
    scaled.convertTo(inverted, CV_8U);
    const cv::Mat planes[] = {level, inverted, inverted, inverted};
    cv::merge(planes, 4, *target);
}

} // namespace glimra
