/*
 * Works out the facts shown about a map in one pass over its samples, and formats shares and
 * lengths. summarise takes names and units from the georeference where there is one, and otherwise
 * picks the unit by sample depth. Samples without a height are counted and left out of the range.
 */
#include "app/mapSummary.h"

#include <cmath>
#include <cstdio>

MapSummary summarise(const HeightField &map, ElevationDecode decode)
{
    MapSummary s;
    s.width = map.width;
    s.height = map.height;
    s.decode = decode;
    if (map.geo) {
        s.crsName = map.geo->crsName.empty() ? std::string("unnamed") : map.geo->crsName;
        s.groundPixelWidth = map.geo->groundPixelWidth;
        s.groundPixelHeight = map.geo->groundPixelHeight;
        s.heightUnit = map.geo->heightUnit;
        s.heightUnitTaken = !map.geo->heightUnitKnown;
    } else if (map.depth == SampleDepth::F32) {
        s.heightUnit = "";
    } else {
        s.heightUnit = "grey levels";
    }
    // Inverted start values: if no sample has a height they stay so, the test after the loop fails
    // and the range remains unset.
    double lowest = INFINITY;
    double highest = -INFINITY;
    for (int row = 0; row < map.height; ++row)
        for (int column = 0; column < map.width; ++column) {
            if (!map.valid(column, row)) {
                ++s.noDataSamples;
                continue;
            }
            const double h = map.heightAt(column, row);
            // A NaN the reader left unmarked has no height either.
            if (std::isnan(h)) {
                ++s.noDataSamples;
                continue;
            }
            lowest = std::min(lowest, h);
            highest = std::max(highest, h);
        }
    if (lowest <= highest) {
        s.lowest = lowest;
        s.highest = highest;
    }
    // An empty map has no samples to divide by.
    if (!map.empty())
        s.noDataShare = double(s.noDataSamples) / double(map.sampleCount());
    return s;
}

std::string percentText(double share)
{
    const double percent = share * 100;
    char text[32];
    if (percent > 0 && percent < 0.001)
        return "< 0.001 %";
    // A share of 0.125 gives "12.5 %", and 0.00005 gives "0.005 %".
    std::snprintf(text, sizeof text, percent < 1 ? "%.3g %%" : "%.1f %%", percent);
    return text;
}

std::string lengthText(double metres)
{
    char text[32];
    // With four significant digits 64188 would print as 6.419e+04, hence the whole-number format
    // from 1000 on.
    std::snprintf(text, sizeof text, std::fabs(metres) >= 1000 ? "%.0f" : "%.4g", metres);
    return text;
}
