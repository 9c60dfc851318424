/*
 * Builds an axis letter from straight pen strokes, each a rectangle split into two triangles and
 * appended to one flat list of x, y pairs. letterTriangles chooses the centre lines, and addStroke
 * widens them by half the stroke to each side.
 */
#include "viewer/letterShapes.h"

#include <cmath>

namespace {

constexpr float capHeight = 0.72f;
constexpr float letterWidth = 0.62f;
constexpr float stroke = 0.09f;

// A straight stroke of the pen from (x0, y0) to (x1, y1) as two triangles.
void addStroke(std::vector<float> &out, float x0, float y0, float x1, float y1)
{
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float len = std::sqrt(dx * dx + dy * dy);
    // The normal to the stroke, scaled to half its width. The two ends must differ, as a stroke of
    // no length would divide by zero.
    const float nx = -dy / len * stroke / 2;
    const float ny = dx / len * stroke / 2;
    const float quad[4][2] = {
        {x0 + nx, y0 + ny}, {x0 - nx, y0 - ny}, {x1 - nx, y1 - ny}, {x1 + nx, y1 + ny}};
    for (int i : {0, 1, 2, 0, 2, 3}) {
        out.push_back(quad[i][0]);
        out.push_back(quad[i][1]);
    }
}

} // namespace

std::vector<float> letterTriangles(char letter)
{
    std::vector<float> out;
    const float h = stroke / 2; // keeps the strokes inside the letter box
    const float w = letterWidth;
    const float top = capHeight;
    switch (letter) {
    case 'X':
        addStroke(out, h, h, w - h, top - h);
        addStroke(out, h, top - h, w - h, h);
        break;
    case 'Y':
        addStroke(out, h, top - h, w / 2, top * 0.45f);
        addStroke(out, w - h, top - h, w / 2, top * 0.45f);
        // The stem starts h above the fork, at 0.324 + 0.045 = 0.369, so that it overlaps the ends
        // of both arms.
        addStroke(out, w / 2, top * 0.45f + h, w / 2, 0);
        break;
    case 'Z':
        addStroke(out, 0, top - h, w, top - h);
        addStroke(out, w - h, top - stroke, h, stroke);
        addStroke(out, 0, h, w, h);
        break;
    default: break;
    }
    return out;
}
