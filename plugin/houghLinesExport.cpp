#include "plugin/glimra.h"
#include "plugin/greyPlane.h"
#include "plugin/recordFrame.h"

#include <opencv2/imgproc.hpp>

#include <vector>

extern "C" void filterCvHoughLines2(const TFImage *input, TFImage *output)
{
    glimra::runFrame(input, output, [](const cv::Mat &source, cv::Mat &target) {
        const cv::Mat grey = glimra::greyPlane(source);
        // No edge detection first: every non-zero grey pixel votes.
        std::vector<cv::Vec4i> segments;
        cv::HoughLinesP(grey, segments, 1.0, CV_PI / 180.0, 50, 50.0, 10.0);
        // The segments are drawn over a copy of the input.
        glimra::copyBlock(source, target);
        for (const cv::Vec4i &segment : segments)
            cv::line(target, cv::Point(segment[0], segment[1]), cv::Point(segment[2], segment[3]),
                     cv::Scalar(0, 0, 255, 0), 1, cv::LINE_8, 0);
    });
}
