// The options that say how a map is read and which part of it is meshed:
// the band, the elevation decoding, a declared no-data value, a window or
// bounds to crop to, and a size to downsample to.
#pragma once

#include "heightfield/depthMapReader.h"
#include "heightfield/mapWindow.h"

#include <optional>
#include <string_view>

struct TerrainOptions {
    ReadRequest read; // its note is set by the command
    std::optional<PixelWindow> window;
    std::optional<MapBounds> bounds;
    int maxSize = 0;     // the longer side at most this, when above 0
    double resample = 0; // a downsampling factor, when above 0
};

// Takes --band, --nodata, --decode, --window, --bounds, --max-size or
// --resample; throws std::invalid_argument with the message for the user.
void parseTerrainOption(std::string_view name, std::string_view value, TerrainOptions &options);

// The part of map the options ask for, cropped, then downsampled. Throws
// std::invalid_argument when they cannot be met.
void selectPart(HeightField &map, const TerrainOptions &options);
