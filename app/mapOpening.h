// What the window asks of the core when it opens a map: the opener with
// a decoding of encoded elevation, and the crop and downsampling of a map
// too large to work on whole. The window reaches the core's reader and
// resampler only through here.
#pragma once

#include "heightfield/heightField.h"

#include <string>
#include <vector>

// Heights packed into a colour picture's channels, as web map tiles hold them.
enum class ElevationDecode { None, TerrainRgb, Terrarium };

// "none", "terrain-rgb", "terrarium": the command line's words for them.
const char *decodeName(ElevationDecode decode);

struct OpenedMap {
    HeightField field;
    // What a person should know about the reading, as the reader said it
    // (a colour picture read as grey, heights taken as metres).
    std::vector<std::string> notes;
};

// Reads path through the one opener with the decoding asked. Throws
// std::runtime_error saying what failed.
OpenedMap openMap(const std::string &path, ElevationDecode decode);

// A part of a map, at a fraction of its size.
struct MapReduction {
    int column = 0, row = 0; // the window's top-left pixel
    int width = 0, height = 0;
    double factor = 1; // 1 keeps every pixel, 2 halves each side
};

// The window of map, then downsampled by area averaging, as the command
// line's --window and --resample do. Throws std::invalid_argument for a
// window off the map or a factor below 1.
HeightField reducedMap(const HeightField &map, const MapReduction &reduction);
// The size the reduction gives, width x height.
int reducedLength(int length, double factor);
