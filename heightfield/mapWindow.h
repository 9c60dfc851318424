// A rectangle of a map taken before meshing: by pixels, or by coordinates
// in the map's own coordinate system.
#pragma once

#include "heightfield/heightField.h"

struct PixelWindow {
    int column = 0, row = 0; // the top-left pixel
    int width = 0, height = 0;
};

// Coordinates in the map's coordinate system, x east, y north.
struct MapBounds {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// The window's samples and validity; the georeference's origin moves to
// its top-left corner. Throws std::invalid_argument when the window is
// empty or reaches past the map.
HeightField cropped(const HeightField &map, const PixelWindow &window);

// The pixels whose area meets bounds, clipped to the map. Throws
// std::invalid_argument for a map without a georeference or bounds that
// miss it.
PixelWindow windowOfBounds(const HeightField &map, const MapBounds &bounds);
