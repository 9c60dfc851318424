#include "plugin/glimra.h"
#include "plugin/greyPlane.h"
#include "plugin/recordFrame.h"

#include <opencv2/imgproc.hpp>

#include <vector>

namespace {

// Integer division on purpose: images fewer than 4 rows high get 0, which
// the library rejects, so such calls leave the output untouched.
double minimumCentreDistance(int height)
{
    return double(height / 4); // NOLINT(bugprone-integer-division)
}

} // namespace

extern "C" void filterCvHoughCircles(const TFImage *input, TFImage *output)
{
    glimra::runFrame(input, output, [](const cv::Mat &source, cv::Mat &target) {
        const cv::Mat grey = glimra::greyPlane(source);
        std::vector<cv::Vec3f> circles;
        cv::HoughCircles(grey, circles, cv::HOUGH_GRADIENT, 2.0, minimumCentreDistance(grey.rows),
                         200.0, 100.0, 0, 0);
        // The circles are drawn over a copy of the input.
        glimra::copyBlock(source, target);
        for (const cv::Vec3f &circle : circles) {
            const cv::Point centre(cvRound(circle[0]), cvRound(circle[1]));
            // The outline comes second so that it wins where the two overlap.
            cv::circle(target, centre, 3, cv::Scalar(0, 255, 0, 0), cv::FILLED, cv::LINE_8, 0);
            cv::circle(target, centre, cvRound(circle[2]), cv::Scalar(0, 0, 255, 0), 1, cv::LINE_8,
                       0);
        }
    });
}
