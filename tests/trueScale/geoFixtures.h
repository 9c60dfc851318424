// Georeferenced height fields made in memory, as the GDAL reader gives
// them: a UTM map with 30 m pixels and heights in metres.
#pragma once

#include "heightfield/heightField.h"

#include <algorithm>
#include <cmath>

inline GeoReference utm30m()
{
    GeoReference geo;
    geo.crsWkt = "PROJCS[\"WGS 84 / UTM zone 33N\",GEOGCS[\"WGS 84\"],UNIT[\"metre\",1]]";
    geo.crsName = "WGS 84 / UTM zone 33N";
    geo.originX = 500000;
    geo.originY = 4600000;
    geo.pixelWidth = geo.pixelHeight = 30;
    geo.groundPixelWidth = geo.groundPixelHeight = 30;
    geo.heightUnit = "m";
    geo.heightToMetres = 1;
    geo.heightUnitKnown = true;
    return geo;
}

// Float heights from low to high, different at every sample and across
// rows and columns alike, so a swapped or mirrored axis shows.
inline HeightField geoRelief(int width, int height, const GeoReference &geo, double low = 120,
                             double high = 980)
{
    HeightField field;
    field.width = width, field.height = height;
    field.depth = SampleDepth::F32;
    field.real.resize(field.sampleCount());
    const double cells = double(width) * height - 1;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            const double order = double((r * 7 + c * 3) % (width * height)) / std::max(1.0, cells);
            field.real[field.index(c, r)] = float(low + (high - low) * order);
        }
    field.real[field.index(0, 0)] = float(low);
    field.real[field.index(width - 1, height - 1)] = float(high);
    field.geo = geo;
    return field;
}

inline double lowestHeight(const HeightField &field)
{
    return *std::min_element(field.real.begin(), field.real.end());
}
