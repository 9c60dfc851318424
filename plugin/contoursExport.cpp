#include "plugin/glimra.h"
#include "plugin/greyPlane.h"
#include "plugin/recordFrame.h"

#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <vector>

namespace {

using Contours = std::vector<std::vector<cv::Point>>;

// Three values of the C library's generator per contour, in the order
// channel 2, channel 1, channel 0; hosts may rely on replaying them.
cv::Scalar nextContourColour()
{
    const int channel2 = std::rand() & 255;
    const int channel1 = std::rand() & 255;
    const int channel0 = std::rand() & 255;
    return cv::Scalar(channel0, channel1, channel2, 0);
}

// The library's C contour finder clears the outermost pixel frame of the
// mask before tracing; doing the same gives the same contours, with regions
// that touch the border traced one pixel inside.
void clearFrame(cv::Mat &mask)
{
    mask.row(0).setTo(0);
    mask.row(mask.rows - 1).setTo(0);
    mask.col(0).setTo(0);
    mask.col(mask.cols - 1).setTo(0);
}

void markPolygonVertices(cv::Mat &canvas, const Contours &contours, double epsilon)
{
    const cv::Scalar mark(0, 0, 255, 0);
    std::vector<cv::Point> polygon;
    for (const auto &contour : contours) {
        cv::approxPolyDP(contour, polygon, epsilon, true);
        for (const cv::Point &vertex : polygon)
            cv::rectangle(canvas, vertex, vertex, mark, 1, cv::LINE_8, 0);
    }
}

} // namespace

extern "C" void filterCvContours(const TFImage *input, TFImage *output, int32_t threshold,
                                 int32_t filled, int32_t approximate, int32_t epsilon)
{
    glimra::runFrame(input, output, [=](const cv::Mat &source, cv::Mat &target) {
        cv::Mat grey = glimra::greyPlane(source);
        cv::threshold(grey, grey, double(threshold), 255.0, cv::THRESH_BINARY);
        clearFrame(grey);
        Contours contours;
        cv::findContours(grey, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
        grey.release();

        cv::Mat canvas = cv::Mat::zeros(source.size(), CV_8UC3);
        const int thickness = filled != 0 ? cv::FILLED : 1;
        // OpenCV converts every contour it is handed on each call, even when
        // asked to draw one: handing it the whole list per contour made this
        // quadratic (seconds on a noisy picture). Each contour goes alone,
        // moved in and back out, so the pixels are the same.
        Contours alone(1);
        for (auto &contour : contours) {
            const cv::Scalar colour = nextContourColour();
            alone[0].swap(contour);
            cv::drawContours(canvas, alone, 0, colour, thickness, cv::LINE_8);
            alone[0].swap(contour);
        }
        if (approximate == 1)
            markPolygonVertices(canvas, contours, double(epsilon));

        cv::Mat planes[4];
        cv::split(canvas, planes);
        planes[3] = cv::Mat::zeros(canvas.size(), CV_8UC1);
        cv::merge(planes, 4, target);
    });
}
