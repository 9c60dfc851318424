#include "heightGrey.h"

#include "heightRows.h"

GreyScale greyScaleOf(const HeightField &field)
{
    if (field.depth != SampleDepth::F32 || field.real.empty())
        return {};
    const HeightRange heights = heightRange(field);
    const double range = double(heights.high) - double(heights.low);
    return {heights.low, range > 0 ? 255.0 / range : 0.0};
}
