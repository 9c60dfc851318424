// Where the samples of a height field land in the model: pixel pitch and
// height scale for a print size in millimetres, or pixel and height units
// as they are when no size is asked for.
#pragma once

#include "heightfield/heightField.h"

struct PrintSize {
    double width = 0;  // model width along X (columns) in mm; 0 = pixel units
    double height = 0; // z of the top of the height scale; 0 = heights by the pitch
    double base = 0;   // a solid's thickness below height 0; 0 = the default
    // The picture's top row at the largest y, so the model reads as the
    // picture seen from above (+z up, +y up the screen); else row r at y = r.
    bool northUp = false;
    // A georeferenced map at its size on the ground: x, y and z in metres
    // (x from the westmost column, y from the southmost row with northUp),
    // or, with a width or a print scale, in mm at one scale for all three.
    bool trueScale = false;
    double printScale = 0;    // N of 1:N with trueScale: 1 m is 1000 / N mm; 0 = not given
    double zExaggeration = 1; // heights times this; finite and above 0
};

// Model units are millimetres when a width is given, else pixels and height
// units. Positions are computed by these functions only, so a sample lands
// on the same float bits in every facet and every format.
struct ModelFrame {
    double pitch = 1;   // model units per pixel along X
    double pitchY = 1;  // and along Y: the pitch but at true scale, whose pixels need not be square
    double zScale = 1;  // model units per height unit
    double zOrigin = 0; // the height placed at z = 0
    double base = 2;    // a solid's thickness below its lowest point or 0
    bool millimetres = false;
    bool metres = false; // true scale without a print size
    // y runs against the rows (see PrintSize): a mirror of the row-down
    // layout, so whoever emits triangles in sample order turns them over.
    bool northUp = false;
    int rows = 0; // the map's height in samples, for northUp

    float x(int column) const { return float(column * pitch); }
    float y(int row) const { return float((northUp ? rows - 1 - row : row) * pitchY); }
    float z(double h) const { return float((h - zOrigin) * zScale); }
    // A length along z in height units, for error bounds given in mm.
    double heightUnits(double modelUnits) const;
    bool isIdentity() const { return pitch == 1 && pitchY == 1 && zScale == 1 && zOrigin == 0; }
};

// The top of the height scale: 255 for 8- and 16-bit maps; for a float map
// its largest sample, and then its smallest goes to 0. With a width, the
// pitch is width / (columns - 1); height maps the top of the scale to that
// z, else heights are scaled by the pitch. Throws std::invalid_argument for
// a width, height or base that is not a number above 0 (0 meaning "not
// given"), a width on a map narrower than 2 columns, a height on a float
// map with samples that are not finite, and any size, height or sample that
// would put a coordinate outside float32's finite range or make a pixel too
// small for float32 to keep its facets' area (see kSmallestPitch).
//
// At true scale a pixel is its ground size (GeoReference) and a height its
// length in metres, times the exaggeration; a width scales all three so the
// model is that wide, a print scale by 1000 / N mm per metre, and then the
// lowest sample goes to z = 0 (a solid's base lies below it). A height
// still maps the height range to that z and then excludes an exaggeration.
// True scale also throws for a map without a georeference, and a print
// scale without true scale or with a width.
inline constexpr double kSmallestPitch = 1.0842021724855044e-19; // its square is FLT_MIN
ModelFrame modelFrame(const HeightField &field, const PrintSize &size);
