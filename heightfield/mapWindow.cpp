/*
 * Cuts a rectangle out of a map. windowOfBounds turns map coordinates into pixel columns and rows
 * clipped to the map, a window that cropped accepts; cropped then copies samples, validity and
 * georeference into a new field. Rows count down from the north edge while y grows northward, so
 * both functions subtract where y is involved.
 */
#include "heightfield/mapWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

template <class Sample>
void copyRows(const std::vector<Sample> &from, std::vector<Sample> &to, int mapWidth,
              const PixelWindow &w)
{
    // An empty source, such as the validity of a map without holes, stays empty in the part;
    // indexing it would read past its end.
    if (from.empty())
        return;
    to.resize(std::size_t(w.width) * std::size_t(w.height));
    for (int r = 0; r < w.height; ++r) {
        const auto start =
            from.begin() +
            std::ptrdiff_t(std::size_t(w.row + r) * std::size_t(mapWidth) + std::size_t(w.column));
        std::copy(start, start + w.width,
                  to.begin() + std::ptrdiff_t(std::size_t(r) * std::size_t(w.width)));
    }
}

std::string text(const PixelWindow &w)
{
    return std::to_string(w.column) + "," + std::to_string(w.row) + "," + std::to_string(w.width) +
           "," + std::to_string(w.height);
}

std::string number(double value)
{
    char buffer[32];
    // std::to_string would print six decimals whatever the value; this prints 431000.5 as it is.
    std::snprintf(buffer, sizeof buffer, "%.10g", value);
    return buffer;
}

} // namespace

HeightField cropped(const HeightField &map, const PixelWindow &window)
{
    if (window.width < 1 || window.height < 1)
        throw std::invalid_argument("the window " + text(window) + " holds no pixel");
    // Summed in 64 bits, since column + width could overflow an int and slip under map.width.
    if (window.column < 0 || window.row < 0 ||
        std::int64_t(window.column) + window.width > map.width ||
        std::int64_t(window.row) + window.height > map.height)
        throw std::invalid_argument("the window " + text(window) + " reaches past the map's " +
                                    std::to_string(map.width) + " x " + std::to_string(map.height) +
                                    " pixels");
    HeightField part;
    part.width = window.width;
    part.height = window.height;
    part.depth = map.depth;
    copyRows(map.heights, part.heights, map.width, window);
    copyRows(map.wide, part.wide, map.width, window);
    copyRows(map.real, part.real, map.width, window);
    copyRows(map.validity, part.validity, map.width, window);
    // A part without a hole is a map without holes.
    if (std::find(part.validity.begin(), part.validity.end(), 0) == part.validity.end())
        part.validity.clear();
    part.geo = map.geo;
    if (part.geo) {
        // With 30-unit pixels, a window at column 10, row 4 moves the origin 300 east and 120
        // south.
        part.geo->originX += window.column * part.geo->pixelWidth;
        part.geo->originY -= window.row * part.geo->pixelHeight;
    }
    return part;
}

PixelWindow windowOfBounds(const HeightField &map, const MapBounds &bounds)
{
    if (!map.geo)
        throw std::invalid_argument("bounds need a georeferenced map; this one has no coordinate "
                                    "system (give the window in pixels)");
    const GeoReference &g = *map.geo;
    // A bound on a pixel edge, up to rounding, does not take the next pixel.
    const double slack = 1e-9;
    // With originX 100 and 10-unit pixels, minX 120 gives column 2 and maxX 150 gives 5,
    // exclusive. Should rounding turn that 5 into 5.0000000001, the slack keeps ceil from
    // answering 6.
    const double left = std::floor((bounds.minX - g.originX) / g.pixelWidth + slack);
    const double right = std::ceil((bounds.maxX - g.originX) / g.pixelWidth - slack);
    const double top = std::floor((g.originY - bounds.maxY) / g.pixelHeight + slack);
    const double bottom = std::ceil((g.originY - bounds.minY) / g.pixelHeight - slack);
    const double c0 = std::max(0.0, left), c1 = std::min(double(map.width), right);
    const double r0 = std::max(0.0, top), r1 = std::min(double(map.height), bottom);
    // Bounds beside the map cross over when clipped: columns 120 to 130 of a 100-column map leave
    // c0 = 120 and c1 = 100.
    if (!(c1 > c0) || !(r1 > r0))
        throw std::invalid_argument(
            "the bounds " + number(bounds.minX) + "," + number(bounds.minY) + "," +
            number(bounds.maxX) + "," + number(bounds.maxY) + " miss the map, which covers " +
            number(g.originX) + "," + number(g.originY - map.height * g.pixelHeight) + "," +
            number(g.originX + map.width * g.pixelWidth) + "," + number(g.originY));
    return {int(c0), int(r0), int(c1 - c0), int(r1 - r0)};
}
