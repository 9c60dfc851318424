/*
 * Derives a field's linear grey scale, taking a float map's lowest height and span from
 * heightRange and leaving others the default.
 */
#include "heightfield/heightGrey.h"

#include "heightfield/heightFieldOps.h"

GreyScale greyScaleOf(const HeightField &field)
{
    if (field.depth != SampleDepth::F32 || field.real.empty())
        return {};
    const HeightRange heights = heightRange(field);
    const double span = heights.high - heights.low;
    return {heights.low, span > 0 ? 255.0 / span : 0.0};
}
