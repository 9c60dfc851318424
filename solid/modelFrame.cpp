#include "solid/modelFrame.h"

#include "heightfield/heightFieldOps.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

void checkLength(double value, const char *what)
{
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

std::string shortText(double value)
{
    std::ostringstream text;
    text.precision(6);
    text << value;
    return text.str();
}

bool finiteFloat(double value) { return std::isfinite(float(value)); }

// Model files hold float32: every coordinate must be finite there, and a
// pixel step must stay a step whose cell keeps a nonzero float area.
void checkCoordinates(const HeightField &field, const ModelFrame &frame, const PrintSize &size)
{
    const double far = double(std::max(field.width, field.height) - 1) * frame.pitch;
    if (!finiteFloat(far))
        throw std::invalid_argument("the size " + shortText(size.width) +
                                    " makes the model wider than the largest float coordinate (" +
                                    shortText(FLT_MAX) + ")");
    const bool tooFine =
        frame.pitch < kSmallestPitch || (far > 0 && float(far) == float(far - frame.pitch));
    if (tooFine)
        throw std::invalid_argument(
            "the size " + shortText(size.width) + " makes a pixel " + shortText(frame.pitch) +
            " mm wide, too small for float coordinates to keep the facets apart");
    if (field.empty())
        return;
    if (!finiteFloat(size.height))
        throw std::invalid_argument("the height " + shortText(size.height) +
                                    " is beyond the largest float coordinate (" +
                                    shortText(FLT_MAX) + ")");
    // Integer maps are checked at the ends of their scale, without a pass.
    const bool real = field.depth == SampleDepth::F32;
    const HeightRange range = real ? heightRange(field) : HeightRange{0, 255};
    for (const double h : {range.low, range.high}) {
        const double z = (h - frame.zOrigin) * frame.zScale;
        if (finiteFloat(z))
            continue;
        throw std::invalid_argument((real ? "the map's height " : "the height scale's ") +
                                    shortText(h) +
                                    " lands at z = " + shortText(double(float(z))) +
                                    " in the model, beyond the float coordinates model "
                                    "files hold (up to " +
                                    shortText(FLT_MAX) + ")");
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
        frame.pitch = size.width / (field.width - 1);
        frame.zScale = frame.pitch;
        frame.millimetres = true;
    }
    if (size.height > 0) {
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
    frame.northUp = size.northUp;
    frame.rows = field.height;
    checkCoordinates(field, frame, size);
    return frame;
}

double ModelFrame::heightUnits(double modelUnits) const
{
    // A flat float map is met by any bound.
    if (zScale == 0)
        return modelUnits > 0 ? INFINITY : 0;
    return modelUnits / zScale;
}
