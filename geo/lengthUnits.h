// The length units maps name for their heights, and their size in metres.
#pragma once

#include <optional>
#include <string_view>

struct LengthUnit {
    const char *name; // as we write it: "m", "ft", "US ft"
    double metres;    // one unit in metres
};

// The unit a file names ("m", "metre", "meters", "ft", "foot", "feet",
// "US survey foot", "ftUS", ...; case ignored), or none when it is not one
// of these.
std::optional<LengthUnit> lengthUnitNamed(std::string_view name);
