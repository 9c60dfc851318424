// Where the conversion moves the axis letters: just beyond the surface.
#pragma once

#include "heightfield/heightField.h"

struct AxisLabelPositions {
    double x; // of the letter "X"
    double y; // of the letter "Y", above the highest possible point 255 * f / M
    double z; // of the letter "Z"
};

// For a non-empty W x H map and height-factor position P.
AxisLabelPositions axisLabelPositions(int width, int height, int heightPosition);

// For the map as the grid draws it (surface/gridPoints.h): a map without a
// georeference as above; one at its true proportions just beyond its
// ground sides and above its highest sample.
AxisLabelPositions axisLabelPositions(const HeightField &map, int heightPosition);
