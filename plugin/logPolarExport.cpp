#include "plugin/glimra.h"
#include "plugin/recordFrame.h"

#include <opencv2/imgproc.hpp>

extern "C" void filterCvLogPolar(const TFImage *input, TFImage *output, int32_t centreX,
                                 int32_t centreY, float magnitude, int32_t inverse)
{
    glimra::runFrame(input, output, [=](const cv::Mat &source, cv::Mat &target) {
        const cv::Point2f centre{static_cast<float>(centreX), static_cast<float>(centreY)};
        const double scale = double(magnitude);
        constexpr int forward = cv::INTER_LINEAR | cv::WARP_FILL_OUTLIERS;
        // Resampling reads the source while it writes, so the log-polar
        // image goes to the output directly only when the blocks are apart.
        if (inverse == 0 && !glimra::blocksOverlap(source, target)) {
            cv::logPolar(source, target, centre, scale, forward);
            return;
        }
        cv::Mat logPolar(source.size(), CV_8UC4);
        cv::logPolar(source, logPolar, centre, scale, forward);
        if (inverse == 0)
            glimra::copyBlock(logPolar, target);
        else
            cv::logPolar(logPolar, target, centre, scale, forward | cv::WARP_INVERSE_MAP);
    });
}
