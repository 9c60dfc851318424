#include "glimra.h"
#include "recordFrame.h"

#include <opencv2/imgproc.hpp>

extern "C" void filterCvLogPolar(const TFImage *input, TFImage *output, int32_t centreX,
                                 int32_t centreY, float magnitude, int32_t inverse)
{
    glimra::runFrame(input, output, [=](const cv::Mat &source) {
        const cv::Point2f centre{static_cast<float>(centreX), static_cast<float>(centreY)};
        const double scale = double(magnitude);
        constexpr int forward = cv::INTER_LINEAR | cv::WARP_FILL_OUTLIERS;
        cv::Mat logPolar(source.size(), CV_8UC4);
        cv::logPolar(source, logPolar, centre, scale, forward);
        if (inverse == 0)
            return logPolar;
        cv::Mat mappedBack(source.size(), CV_8UC4);
        cv::logPolar(logPolar, mappedBack, centre, scale, forward | cv::WARP_INVERSE_MAP);
        return mappedBack;
    });
}
