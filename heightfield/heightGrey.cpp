#include "heightGrey.h"

#include <algorithm>

GreyScale greyScaleOf(const HeightField &field)
{
    if (field.depth != SampleDepth::F32 || field.real.empty())
        return {};
    const auto [low, high] = std::minmax_element(field.real.begin(), field.real.end());
    const double range = double(*high) - double(*low);
    return {*low, range > 0 ? 255.0 / range : 0.0};
}
