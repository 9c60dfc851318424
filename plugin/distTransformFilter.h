// Working object of the distance-transform export: the distance of every
// pixel above the threshold to the nearest one that is not, as a banded
// level L in channel 0 and 255 - L in channels 1 to 3 of the target.
#pragma once

#include <opencv2/core.hpp>

namespace glimra {

class DistTransformFilter {
public:
    // Takes the grey plane of `input`, which must outlive process().
    void prepare(const cv::Mat &input);
    // The 4-channel image of the input's size that receives the result.
    void setOutput(cv::Mat &output);
    void setThreshold(float value);
    void process();

private:
    cv::Mat grey;
    cv::Mat distance;
    cv::Mat level;
    cv::Mat inverted;
    cv::Mat scaled;
    cv::Mat thresholded;
    const cv::Mat *source = nullptr;
    cv::Mat *target = nullptr;
    float threshold = 0.0f;
};

} // namespace glimra
