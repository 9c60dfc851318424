// What the window tells about the map it holds: where it lies, how large
// its pixels are on the ground, its heights and how many samples have
// none. Plain C++, worked out once per map.
#pragma once

#include "app/mapOpening.h"
#include "heightfield/heightField.h"

#include <cstddef>
#include <optional>
#include <string>

struct MapSummary {
    int width = 0;
    int height = 0;
    std::string crsName;                    // "" without a georeference
    std::optional<double> groundPixelWidth; // metres, georeferenced maps only
    std::optional<double> groundPixelHeight;
    // Over the samples that have a height; none when no sample has one.
    std::optional<double> lowest;
    std::optional<double> highest;
    std::string heightUnit;       // "m", "ft", "grey levels", or "" for a float map's own unit
    bool heightUnitTaken = false; // metres taken, the file naming no unit
    std::size_t noDataSamples = 0;
    double noDataShare = 0; // of all samples, 0 to 1
    ElevationDecode decode = ElevationDecode::None;
};

MapSummary summarise(const HeightField &map, ElevationDecode decode);

// "12.5 %", "0.001 %" for a few samples of a big map, never "0 %" for some.
std::string percentText(double share);
// A length to four significant digits, whole metres from 1000 on:
// "30", "15.53", "64188".
std::string lengthText(double metres);
