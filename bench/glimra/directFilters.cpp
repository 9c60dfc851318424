/*
 * Runs each filter as a plain sequence of OpenCV calls on a four-channel 8-bit image and returns
 * the result as a new image of the same kind. The Sobel, Canny and distance filters reduce the
 * input to grey and pack their planes through one shared merge; the contour filter draws on a
 * blank canvas, the Hough filters on a clone of the input, and the log-polar filter remaps all
 * four channels. The one shared state is the std::rand sequence that colours the contours, so a
 * caller who wants repeatable pixels must seed it before each call.
 */
#include "bench/glimra/directFilters.h"

#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <vector>

namespace direct {

namespace {

cv::Mat greyOf(const cv::Mat &input)
{
    cv::Mat grey;
    cv::cvtColor(input, grey, cv::COLOR_RGBA2GRAY);
    return grey;
}

cv::Mat mergeFour(const cv::Mat &a, const cv::Mat &b)
{
    cv::Mat result(a.size(), CV_8UC4);
    // The first plane goes to channel 0 and the second fills the other three, alpha included.
    const cv::Mat planes[] = {a, b, b, b};
    cv::merge(planes, 4, result);
    return result;
}

} // namespace

cv::Mat sobel(const cv::Mat &input)
{
    const cv::Mat grey = greyOf(input);
    cv::Mat derivative, clipped;
    // One mixed derivative, first order in x and in y, not a gradient magnitude. It can be
    // negative, hence the 16-bit signed type; convertTo then saturates, so -40 becomes 0 and 300
    // becomes 255.
    cv::Sobel(grey, derivative, CV_16S, 1, 1, 3, 1.0, 0.0, cv::BORDER_REPLICATE);
    derivative.convertTo(clipped, CV_8U);
    return mergeFour(clipped, clipped);
}

cv::Mat canny(const cv::Mat &input, int low, int high)
{
    cv::Mat edges;
    cv::Canny(greyOf(input), edges, low, high, 3, false);
    return mergeFour(edges, edges);
}

cv::Mat distTransform(const cv::Mat &input, int threshold)
{
    cv::Mat mask, distance, scaled, level, inverted;
    cv::threshold(greyOf(input), mask, float(threshold), 255.0, cv::THRESH_BINARY);
    cv::distanceTransform(mask, distance, cv::DIST_L2, cv::DIST_MASK_5);
    // Distance d becomes sqrt(5000 d): 4 gives 141.42, and the 0.5 added before convertTo's own
    // rounding makes it 142.
    distance.convertTo(distance, -1, 5000.0, 0.0);
    cv::pow(distance, 0.5, distance);
    distance.convertTo(scaled, CV_32S, 1.0, 0.5);
    // Keeps the low eight bits, so large values wrap instead of saturating: distance 16 gives 283,
    // stored as 27, and its inverse below as 228.
    cv::bitwise_and(scaled, cv::Scalar::all(255), scaled);
    scaled.convertTo(level, CV_8U);
    scaled.convertTo(scaled, -1, -1.0, 0.0);
    cv::add(scaled, cv::Scalar::all(255), scaled);
    scaled.convertTo(inverted, CV_8U);
    return mergeFour(level, inverted);
}

namespace {

cv::Mat contoursDrawn(const cv::Mat &input, int threshold, int filled, int approximate, int epsilon,
                      bool fromTheWholeList)
{
    cv::Mat grey = greyOf(input);
    cv::threshold(grey, grey, threshold, 255.0, cv::THRESH_BINARY);
    // Clearing the outermost rows and columns keeps contour points off the image edge.
    grey.row(0).setTo(0);
    grey.row(grey.rows - 1).setTo(0);
    grey.col(0).setTo(0);
    grey.col(grey.cols - 1).setTo(0);
    std::vector<std::vector<cv::Point>> found;
    cv::findContours(grey, found, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    cv::Mat canvas = cv::Mat::zeros(input.size(), CV_8UC3);
    std::vector<std::vector<cv::Point>> alone(1);
    for (int i = 0; i < int(found.size()); ++i) {
        // Separate declarators fix the order of the three draws; as direct arguments of Scalar
        // their order would be unspecified and the colours could differ between compilers.
        const int c2 = std::rand() & 255, c1 = std::rand() & 255, c0 = std::rand() & 255;
        const cv::Scalar colour(c0, c1, c2, 0);
        const int thickness = filled ? cv::FILLED : 1;
        if (fromTheWholeList) {
            cv::drawContours(canvas, found, i, colour, thickness, cv::LINE_8);
        } else {
            // Swapping hands over the points without copying them. The second swap must follow,
            // since the approximation loop below reads the list again.
            alone[0].swap(found[std::size_t(i)]);
            cv::drawContours(canvas, alone, 0, colour, thickness, cv::LINE_8);
            alone[0].swap(found[std::size_t(i)]);
        }
    }
    // Only the value 1 marks the polygon vertices, each as a single pixel, while any non-zero
    // filled fills.
    if (approximate == 1) {
        std::vector<cv::Point> polygon;
        for (const auto &contour : found) {
            cv::approxPolyDP(contour, polygon, epsilon, true);
            for (const cv::Point &vertex : polygon)
                cv::rectangle(canvas, vertex, vertex, cv::Scalar(0, 0, 255, 0), 1, cv::LINE_8, 0);
        }
    }
    cv::Mat planes[4];
    cv::split(canvas, planes);
    planes[3] = cv::Mat::zeros(canvas.size(), CV_8UC1);
    cv::Mat result(input.size(), CV_8UC4);
    cv::merge(planes, 4, result);
    return result;
}

} // namespace

cv::Mat contours(const cv::Mat &input, int threshold, int filled, int approximate, int epsilon)
{
    return contoursDrawn(input, threshold, filled, approximate, epsilon, false);
}

cv::Mat contoursFromTheWholeList(const cv::Mat &input, int threshold, int filled, int approximate,
                                 int epsilon)
{
    return contoursDrawn(input, threshold, filled, approximate, epsilon, true);
}

cv::Mat houghLines(const cv::Mat &input)
{
    cv::Mat result = input.clone();
    std::vector<cv::Vec4i> segments;
    cv::HoughLinesP(greyOf(input), segments, 1.0, CV_PI / 180.0, 50, 50.0, 10.0);
    for (const cv::Vec4i &s : segments)
        cv::line(result, {s[0], s[1]}, {s[2], s[3]}, cv::Scalar(0, 0, 255, 0), 1, cv::LINE_8, 0);
    return result;
}

cv::Mat houghCircles(const cv::Mat &input)
{
    cv::Mat result = input.clone();
    std::vector<cv::Vec3f> circles;
    // The least distance between centres is a quarter of the height in whole pixels, 256 for 1024
    // rows.
    cv::HoughCircles(greyOf(input), circles, cv::HOUGH_GRADIENT, 2.0, double(input.rows / 4), 200.0,
                     100.0, 0, 0);
    for (const cv::Vec3f &c : circles) {
        const cv::Point centre(cvRound(c[0]), cvRound(c[1]));
        cv::circle(result, centre, 3, cv::Scalar(0, 255, 0, 0), cv::FILLED, cv::LINE_8, 0);
        cv::circle(result, centre, cvRound(c[2]), cv::Scalar(0, 0, 255, 0), 1, cv::LINE_8, 0);
    }
    return result;
}

cv::Mat logPolar(const cv::Mat &input, int cx, int cy, float magnitude, int inverse)
{
    const cv::Point2f centre{float(cx), float(cy)};
    cv::Mat forward(input.size(), CV_8UC4);
    cv::logPolar(input, forward, centre, magnitude, cv::INTER_LINEAR | cv::WARP_FILL_OUTLIERS);
    if (inverse == 0)
        return forward;
    cv::Mat back(input.size(), CV_8UC4);
    // The inverse starts from the forward result, not from the input, so it shows a round trip
    // with the detail lost on the way.
    cv::logPolar(forward, back, centre, magnitude,
                 cv::INTER_LINEAR | cv::WARP_FILL_OUTLIERS | cv::WARP_INVERSE_MAP);
    return back;
}

} // namespace direct
