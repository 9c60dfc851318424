/*
 * Turns a georeference into text for model files: geoTags builds named one-line values, with
 * numbers from exactDecimal, and tagLines frames each with a format's own lead and line end.
 * prjText goes around both and keeps the WKT's line breaks.
 */
#include "geotag/geoTags.h"

#include <charconv>
#include <cmath>

namespace {

// Comments and metadata are one line each; a WKT may come pretty-printed.
std::string oneLine(std::string text)
{
    // Replaced one for one, so "\r\n" becomes two spaces.
    for (char &ch : text)
        if (ch == '\n' || ch == '\r' || ch == '\t')
            ch = ' ';
    return text;
}

} // namespace

std::string exactDecimal(double value)
{
    // Plain digits where they stay short ("500000", not "5e+05").
    char text[400];
    // Beyond these limits the shorter form wins: 1e20 gives "1e+20".
    const double size = std::fabs(value);
    const auto result =
        size == 0 || (size >= 1e-4 && size < 1e15)
            ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
            : std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating zero; result.ptr marks the end.
    return std::string(text, result.ptr);
}

std::vector<GeoTag> geoTags(const GeoReference &geo)
{
    return {
        {"crs", oneLine(geo.crsWkt)},
        {"origin", exactDecimal(geo.originX) + " " + exactDecimal(geo.originY)},
        {"pixel_size", exactDecimal(geo.pixelWidth) + " " + exactDecimal(geo.pixelHeight)},
        {"height_unit", oneLine(geo.heightUnit)},
    };
}

std::string tagLines(const std::vector<GeoTag> &tags, std::string_view lead, std::string_view end)
{
    std::string text;
    for (const GeoTag &tag : tags)
        text.append(lead).append(tag.name).append(" ").append(tag.value).append(end);
    return text;
}

std::string prjText(const GeoReference &geo) { return geo.crsWkt + "\n"; }
