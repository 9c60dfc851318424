/*
 * Runs the distance transform with a filter object made afresh for each call, so no buffers or
 * settings carry over between calls.
 */
#include "plugin/distTransformFilter.h"
#include "plugin/glimra.h"
#include "plugin/recordFrame.h"

extern "C" void filterCvDistTransform(const TFImage *input, TFImage *output, int32_t threshold)
{
    glimra::runFrame(input, output, [=](const cv::Mat &source, cv::Mat &target) {
        glimra::DistTransformFilter filter;
        filter.prepare(source);
        filter.setOutput(target);
        filter.setThreshold(float(threshold));
        filter.process();
    });
}
