// Filled outlines of the axis letters, as triangles in the x-y plane.
#pragma once

#include <vector>

// Coordinates x0, y0, x1, y1, ... three points per triangle; the letter
// stands on y = 0 with its left edge at x = 0 and is 0.72 high. Letters
// other than X, Y and Z give nothing.
std::vector<float> letterTriangles(char letter);
