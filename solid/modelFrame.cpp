/*
 * Works out the scales and origins that carry a map's columns, rows and heights into model
 * coordinates. Lengths and true-scale options are checked first, then the ground pitch is set,
 * then the height scale, which may replace the one the pitch gave, and last the finished frame is
 * tested against the limits of float32. Float maps may need a pass over their samples to find
 * their range, while integer maps use the fixed scale 0 to 255. Each refusal is a
 * std::invalid_argument worded for the user.
 */
#include "solid/modelFrame.h"

#include "heightfield/heightFieldOps.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// 0 passes, as it means "not given". The comparison is negated so that a NaN, for which it is
// false, is refused as well.
void checkLength(double value, const char *what)
{
    if (!(value >= 0) || !std::isfinite(value))
        throw std::invalid_argument(std::string("the ") + what + " must be a number above 0");
}

// Smallest and largest sample of a float map with a height.
void floatRange(const HeightField &field, double &lowest, double &highest)
{
    lowest = INFINITY, highest = -INFINITY;
    for (std::size_t i = 0; i < field.real.size(); ++i) {
        // Samples without a height are skipped before the finite test, so whatever number they
        // hold neither throws nor widens the range.
        if (field.hasHoles() && !field.validity[i])
            continue;
        const float h = field.real[i];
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

// The cast comes first: 1e39 is finite as a double but infinite as a float.
bool finiteFloat(double value) { return std::isfinite(float(value)); }

// Model files hold float32: every coordinate must be finite there, and a
// pixel step must stay a step whose cell keeps a nonzero float area.
void checkCoordinates(const HeightField &field, const ModelFrame &frame, const PrintSize &size)
{
    // Names the setting to blame in the messages: a print scale has no width, so it is reported as
    // true scale.
    const std::string cause =
        size.trueScale && !(size.width > 0) ? "true scale" : "the size " + shortText(size.width);
    const double farX = double(field.width - 1) * frame.pitch;
    const double farY = double(field.height - 1) * frame.pitchY;
    if (!finiteFloat(std::max(farX, farY)))
        throw std::invalid_argument(cause +
                                    " makes the model wider than the largest float coordinate (" +
                                    shortText(FLT_MAX) + ")");
    // Floats are coarsest at the far edge, so if the last step survives there, the others do too.
    // With pitch 1 and far 16777217, both far and far - 1 round to 16777216, and the last column
    // would collapse onto its neighbour. The lower limit on the pitch keeps a cell's area from
    // underflowing.
    for (const auto &[far, pitch] : {std::pair{farX, frame.pitch}, std::pair{farY, frame.pitchY}}) {
        const bool tooFine =
            pitch < kSmallestPitch || (far > 0 && float(far) == float(far - pitch));
        if (tooFine)
            throw std::invalid_argument(
                cause + " makes a pixel " + shortText(pitch) + (frame.metres ? " m" : " mm") +
                " wide, too small for float coordinates to keep the facets apart");
    }
    if (field.empty())
        return;
    if (!finiteFloat(size.height))
        throw std::invalid_argument("the height " + shortText(size.height) +
                                    " is beyond the largest float coordinate (" +
                                    shortText(FLT_MAX) + ")");
    // Integer maps are checked at the ends of their scale, without a pass.
    const bool real = field.depth == SampleDepth::F32;
    const HeightRange range = real ? heightRange(field) : HeightRange{0, 255};
    // z is linear in the height, so if both ends of the range are finite, the heights between them
    // are as well.
    for (const double h : {range.low, range.high}) {
        const double z = (h - frame.zOrigin) * frame.zScale;
        if (finiteFloat(z))
            continue;
        throw std::invalid_argument((real ? "the map's height " : "the height scale's ") +
                                    shortText(h) + " lands at z = " + shortText(double(float(z))) +
                                    " in the model, beyond the float coordinates model "
                                    "files hold (up to " +
                                    shortText(FLT_MAX) + ")");
    }
}

void checkTrueScale(const HeightField &field, const PrintSize &size)
{
    if (!(size.zExaggeration > 0) || !std::isfinite(size.zExaggeration))
        throw std::invalid_argument("the height exaggeration must be a number above 0");
    // 0 is "not given" and skips the test; a NaN differs from 0 and fails it.
    if (size.printScale != 0 && !(size.printScale > 0 && std::isfinite(size.printScale)))
        throw std::invalid_argument("the print scale's N must be a number above 0");
    if (size.printScale > 0 && !size.trueScale)
        throw std::invalid_argument("a print scale needs true scale");
    if (size.printScale > 0 && size.width > 0)
        throw std::invalid_argument("a print scale and a size both set the model's scale");
    if (size.height > 0 && size.zExaggeration != 1)
        throw std::invalid_argument("a height and an exaggeration both set the height scale");
    if (size.trueScale && !field.geo)
        throw std::invalid_argument(
            "true scale needs a georeferenced map, and this one's file has no georeference");
}

// The ground in model units: metres, or mm for a width or a print scale.
void placeOnGround(const HeightField &field, const PrintSize &size, ModelFrame &frame)
{
    // checkTrueScale has already refused a map without a georeference, so this dereference relies
    // on being called after it.
    const GeoReference &geo = *field.geo;
    double perMetre = 1;
    if (size.width > 0) {
        if (field.width < 2)
            throw std::invalid_argument("a size needs a map at least 2 pixels wide");
        // Millimetres per metre of ground, measured between the first and last column. 101 columns
        // of 30 m span 3000 m, so a width of 150 mm gives 0.05, and the pitch becomes 1.5 mm.
        perMetre = size.width / ((field.width - 1) * geo.groundPixelWidth);
    } else if (size.printScale > 0) {
        perMetre = 1000 / size.printScale;
    }
    frame.millimetres = size.width > 0 || size.printScale > 0;
    frame.metres = !frame.millimetres;
    frame.pitch = geo.groundPixelWidth * perMetre;
    frame.pitchY = geo.groundPixelHeight * perMetre;
    // The exaggeration is already included here, which is why modelFrame applies it only outside
    // true scale.
    frame.zScale = geo.heightToMetres * perMetre * size.zExaggeration;
    // A print starts at the lowest ground, not at sea level far below it.
    if (frame.millimetres && !field.empty() && field.depth == SampleDepth::F32) {
        double lowest, highest;
        floatRange(field, lowest, highest);
        frame.zOrigin = lowest;
    }
}

} // namespace

ModelFrame modelFrame(const HeightField &field, const PrintSize &size)
{
    checkLength(size.width, "size");
    checkLength(size.height, "height");
    checkLength(size.base, "base");
    checkTrueScale(field, size);
    ModelFrame frame;
    if (size.trueScale) {
        placeOnGround(field, size, frame);
    } else if (size.width > 0) {
        if (field.width < 2)
            throw std::invalid_argument("a size needs a map at least 2 pixels wide");
        // The width spans the gaps between samples, not the samples: 201 columns at 100 mm give
        // 0.5 mm. Heights take the same factor unless a height is given below.
        frame.pitch = size.width / (field.width - 1);
        frame.pitchY = frame.pitch;
        frame.zScale = frame.pitch;
        frame.millimetres = true;
    }
    // A given height replaces both the scale and the origin set above, at true scale too. For a
    // float map from 200 to 600 and a height of 20, the scale is 20 / 400 = 0.05, so a sample of
    // 300 lands at z = 5.
    if (size.height > 0) {
        double top = 255;
        frame.zOrigin = 0;
        if (field.depth == SampleDepth::F32 && !field.empty()) {
            double lowest, highest;
            floatRange(field, lowest, highest);
            frame.zOrigin = lowest;
            top = highest - lowest;
        }
        // A flat float map has no scale: it stays at 0.
        frame.zScale = top > 0 ? size.height / top : 0;
    } else if (!size.trueScale) {
        frame.zScale *= size.zExaggeration;
    }
    // The default of 2 is in model units, so it is 2 mm, 2 m or 2 pixels depending on the frame.
    frame.base = size.base > 0 ? size.base : 2;
    frame.northUp = size.northUp;
    frame.rows = field.height;
    // Needs the pitches, the scale and the origin in their final state, so it stays last.
    checkCoordinates(field, frame, size);
    return frame;
}

// The inverse of the scaling in z(), without the origin, since this is a length and not a
// position. At a scale of 0.05, a bound of 0.1 mm is 2 height units. A scale of 0 is handled
// apart, as 0 / 0 would give NaN.
double ModelFrame::heightUnits(double modelUnits) const
{
    // A flat float map is met by any bound.
    if (zScale == 0)
        return modelUnits > 0 ? INFINITY : 0;
    return modelUnits / zScale;
}
