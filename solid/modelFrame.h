// Where the samples of a height field land in the model: pixel pitch and
// height scale for a print size in millimetres, or pixel and height units
// as they are when no size is asked for.
#pragma once

#include "heightField.h"

struct PrintSize {
    double width = 0;  // model width along X (columns) in mm; 0 = pixel units
    double height = 0; // z of the top of the height scale; 0 = heights by the pitch
    double base = 0;   // a solid's thickness below height 0; 0 = the default
};

// Model units are millimetres when a width is given, else pixels and height
// units. Positions are computed by these functions only, so a sample lands
// on the same float bits in every facet and every format.
struct ModelFrame {
    double pitch = 1;   // model units per pixel along X and Y
    double zScale = 1;  // model units per height unit
    double zOrigin = 0; // the height placed at z = 0
    double base = 2;    // a solid's thickness below its lowest point or 0
    bool millimetres = false;

    float x(int column) const { return float(column * pitch); }
    float y(int row) const { return float(row * pitch); }
    float z(double h) const { return float((h - zOrigin) * zScale); }
    // A length along z in height units, for error bounds given in mm.
    double heightUnits(double modelUnits) const;
    bool isIdentity() const { return pitch == 1 && zScale == 1 && zOrigin == 0; }
};

// The top of the height scale: 255 for 8- and 16-bit maps; for a float map
// its largest sample, and then its smallest goes to 0. With a width, the
// pitch is width / (columns - 1); height maps the top of the scale to that
// z, else heights are scaled by the pitch. Throws std::invalid_argument for
// a width, height or base that is not a number above 0 (0 meaning "not
// given"), a width on a map narrower than 2 columns, and a height on a float
// map with samples that are not finite.
ModelFrame modelFrame(const HeightField &field, const PrintSize &size);
