// Working object of the Sobel export: the mixed second derivative of the
// grey plane, saturated to 0..255, in all four channels of the target.
#pragma once

#include <opencv2/core.hpp>

namespace glimra {

class SobelFilter {
public:
    // Takes the grey plane of `input`, which must outlive process().
    void prepare(const cv::Mat &input);
    // The 4-channel image of the input's size that receives the result.
    void setOutput(cv::Mat &output);
    void process();

private:
    const cv::Mat *source = nullptr;
    cv::Mat *target = nullptr;
    cv::Mat grey;
    cv::Mat derivative;
    cv::Mat result;
};

} // namespace glimra
