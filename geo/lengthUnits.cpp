/*
 * Resolves a unit's written name to one of three constants: the name is lowered, stripped of
 * trailing white space and compared whole with a table of spellings.
 */
#include "geo/lengthUnits.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

constexpr LengthUnit kMetre{"m", 1.0};
constexpr LengthUnit kFoot{"ft", 0.3048};
// About 0.3048006 m, so 1000 US feet are some 0.6 mm longer than 1000 international ones.
constexpr LengthUnit kUsFoot{"US ft", 1200.0 / 3937.0};

// text must be lower case, since the name is lowered before the comparison.
struct Spelling {
    const char *text;
    const LengthUnit *unit;
};

// The spellings GDAL's drivers and the usual tools write.
constexpr Spelling kSpellings[] = {
    {"m", &kMetre},
    {"metre", &kMetre},
    {"metres", &kMetre},
    {"meter", &kMetre},
    {"meters", &kMetre},
    {"ft", &kFoot},
    {"foot", &kFoot},
    {"feet", &kFoot},
    {"international foot", &kFoot},
    {"us ft", &kUsFoot},
    {"us-ft", &kUsFoot},
    {"ftus", &kUsFoot},
    {"us survey foot", &kUsFoot},
    {"us survey feet", &kUsFoot},
    {"foot_us", &kUsFoot},
};

} // namespace

std::optional<LengthUnit> lengthUnitNamed(std::string_view name)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // Leading space stays: "Metre " is found, " metre" is not.
    while (!lower.empty() && std::isspace(static_cast<unsigned char>(lower.back())))
        lower.pop_back();
    for (const Spelling &spelling : kSpellings)
        if (lower == spelling.text)
            return *spelling.unit;
    return std::nullopt;
}
