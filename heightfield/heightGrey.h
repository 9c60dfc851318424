// The grey the viewer shades a height with; the writers that carry vertex
// colours take the same, so a file looks as the viewer shows it.
#pragma once

#include "heightfield/heightField.h"

#include <cstdint>

// Height units to grey levels: (height - offset) * perUnit, rounded to the
// nearest level and clamped to 0 to 255. The default is the grey of an
// integer map: an 8-bit sample's grey is its own byte.
struct GreyScale {
    double offset = 0;
    double perUnit = 1;

    std::uint8_t operator()(double height) const
    {
        const double level = (height - offset) * perUnit + 0.5;
        if (!(level > 0)) // NaN too
            return 0;
        return level >= 255 ? 255 : std::uint8_t(level);
    }
};

// The scale of a field: the default for 8- and 16-bit maps, whose height
// units are grey levels; a float map's lowest to highest sample spread over
// 0 to 255 (a flat one all 0). byteView (heightFieldOps.h), the view the
// preview and the viewer's colours show, is this scale applied.
GreyScale greyScaleOf(const HeightField &field);
