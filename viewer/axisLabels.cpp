/*
 * Places the axis letters a fixed margin beyond the surface, in the scaled units it is drawn in.
 */
#include "viewer/axisLabels.h"

#include "surface/gridPoints.h"

#include <algorithm>

AxisLabelPositions axisLabelPositions(int width, int height, int heightPosition)
{
    // Dividing by the longer side keeps proportions: 200 x 100 at position 50 gives x 0.7, y 0.3,
    // z 0.45.
    const double m = height >= width ? height : width;
    return {(width / 2.0) / m + 0.2, heightPosition / m + 0.05, (height / 2.0) / m + 0.2};
}

AxisLabelPositions axisLabelPositions(const HeightField &map, int heightPosition)
{
    if (!map.geo)
        return axisLabelPositions(map.width, map.height, heightPosition);
    const GridFrame frame(map, heightPosition);
    // Starting at 0 keeps the letter at or above height 0 when no sample is valid or all are
    // negative.
    double highest = 0;
    for (int row = 0; row < map.height; ++row)
        for (int column = 0; column < map.width; ++column)
            if (map.valid(column, row))
                highest = std::max(highest, map.heightAt(column, row));
    return {frame.x(map.width) + 0.2, frame.y(highest) + 0.05, frame.z(map.height) + 0.2};
}
