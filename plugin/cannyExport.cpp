/*
 * Finds the edges in the grey plane of the input and repeats that one-channel mask in all four
 * channels, so the fourth byte is 0 wherever there is no edge.
 */
#include "plugin/glimra.h"
#include "plugin/greyPlane.h"
#include "plugin/recordFrame.h"

#include <opencv2/imgproc.hpp>

extern "C" void filterCvCanny(const TFImage *input, TFImage *output, int32_t lowThreshold,
                              int32_t highThreshold)
{
    glimra::runFrame(input, output, [=](const cv::Mat &source, cv::Mat &target) {
        const cv::Mat grey = glimra::greyPlane(source);
        cv::Mat edges;
        // The library orders the two thresholds itself.
        cv::Canny(grey, edges, double(lowThreshold), double(highThreshold), 3, false);
        const cv::Mat planes[] = {edges, edges, edges, edges};
        cv::merge(planes, 4, target);
    });
}
