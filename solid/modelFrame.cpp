/*
 * Derives the placement of samples in model space from a requested print size. modelFrame
 * validates the three lengths, takes the pitch and a first z scale from the width, then lets a
 * given height replace that z scale. Float maps are scanned for their range only when a height is
 * given.
 */
#include "modelFrame.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

void checkLength(double value, const char *what)
{
    // Written as a negated comparison so that NaN fails too; 0 passes and means "not given".
    if (!(value >= 0) || !std::isfinite(value))
        throw std::invalid_argument(std::string("the ") + what + " must be a number above 0");
}

// Smallest and largest sample of a float map.
void floatRange(const HeightField &field, double &lowest, double &highest)
{
    lowest = INFINITY, highest = -INFINITY;
    for (float h : field.real) {
        if (!std::isfinite(h))
            throw std::invalid_argument("the map has samples that are not finite numbers, so "
                                        "it has no height scale");
        lowest = std::fmin(lowest, h), highest = std::fmax(highest, h);
    }
}

} // namespace

ModelFrame modelFrame(const HeightField &field, const PrintSize &size)
{
    checkLength(size.width, "size");
    checkLength(size.height, "height");
    checkLength(size.base, "base");
    ModelFrame frame;
    if (size.width > 0) {
        if (field.width < 2)
            throw std::invalid_argument("a size needs a map at least 2 pixels wide");
        // 101 columns span 100 gaps, so a width of 50 gives a pitch of 0.5.
        frame.pitch = size.width / (field.width - 1);
        frame.zScale = frame.pitch;
        frame.millimetres = true;
    }
    if (size.height > 0) {
        // For a float map from -5 to 15 and a height of 10, zOrigin becomes -5, top 20 and zScale
        // 0.5.
        double top = 255;
        if (field.depth == SampleDepth::F32 && !field.empty()) {
            double lowest, highest;
            floatRange(field, lowest, highest);
            frame.zOrigin = lowest;
            top = highest - lowest;
        }
        // A flat float map has no scale: it stays at 0.
        frame.zScale = top > 0 ? size.height / top : 0;
    }
    frame.base = size.base > 0 ? size.base : 2;
    return frame;
}

double ModelFrame::heightUnits(double modelUnits) const
{
    // A flat float map is met by any bound.
    if (zScale == 0)
        return modelUnits > 0 ? INFINITY : 0;
    // With a zScale of 0.5, a bound of 1 model unit is 2 height units.
    return modelUnits / zScale;
}
