#include "viewer/axisLabels.h"

AxisLabelPositions axisLabelPositions(int width, int height, int heightPosition)
{
    const double m = height >= width ? height : width;
    return {(width / 2.0) / m + 0.2, heightPosition / m + 0.05, (height / 2.0) / m + 0.2};
}
