// Where the conversion moves the axis letters: just beyond the surface.
#pragma once

struct AxisLabelPositions {
    double x; // of the letter "X"
    double y; // of the letter "Y", above the highest possible point 255 * f / M
    double z; // of the letter "Z"
};

// For a non-empty W x H map and height-factor position P.
AxisLabelPositions axisLabelPositions(int width, int height, int heightPosition);
