/*
 * Builds a fresh SobelFilter on each call, so no working image is shared between calls.
 */
#include "plugin/glimra.h"
#include "plugin/recordFrame.h"
#include "plugin/sobelFilter.h"

extern "C" void filterCvSobel(const TFImage *input, TFImage *output)
{
    glimra::runFrame(input, output, [](const cv::Mat &source, cv::Mat &target) {
        glimra::SobelFilter filter;
        filter.prepare(source);
        filter.setOutput(target);
        filter.process();
    });
}
