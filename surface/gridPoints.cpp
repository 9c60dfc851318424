#include "surface/gridPoints.h"

#include "heightfield/heightFieldOps.h"
#include "heightfield/heightGrey.h"

#include <array>
#include <cmath>
#include <memory>

Rgba GridPoint::colour() const
{
    const float grey = float(double(rgba[0]) / 255.0);
    return {grey, grey, grey, 1.0f};
}

namespace {

// The georeference's scales when they are usable lengths; a map without
// one, or with a degenerate one, keeps the pixel frame.
bool trueProportions(const HeightField &map)
{
    if (!map.geo)
        return false;
    const GeoReference &g = *map.geo;
    for (double length : {g.groundPixelWidth, g.groundPixelHeight, g.heightToMetres})
        if (!(length > 0) || !std::isfinite(length))
            return false;
    return true;
}

} // namespace

GridFrame::GridFrame(const HeightField &map, int heightPosition)
    : GridFrame(map.width, map.height, heightPosition,
                trueProportions(map) ? map.geo->groundPixelWidth : 1,
                trueProportions(map) ? map.geo->groundPixelHeight : 1,
                trueProportions(map) ? map.geo->heightToMetres : 1)
{}

int rowPercent(int row, int height)
{
    if (height <= 1)
        return 100; // the formula divides by zero here; the only row is the last
    return int(double(row) / double(height - 1) * 100.0);
}

std::vector<GridPoint> buildGridPoints(const HeightField &map, int heightPosition,
                                       const RowProgress &progress)
{
    std::vector<GridPoint> points;
    const int width = map.width;
    const int height = map.height;
    if (width <= 0 || height <= 0 || map.empty())
        return points;

    const GridFrame frame(map, heightPosition);

    // x depends on the column only and y on the height byte only, so both
    // are computed once each, with exactly the per-pixel arithmetic.
    std::vector<float> xs(static_cast<std::size_t>(width));
    for (int col = 0; col < width; ++col)
        xs[std::size_t(col)] = frame.x(col);
    std::array<float, 256> ys;
    std::array<std::uint8_t, 256> greys;
    const GreyScale grey;
    for (int h = 0; h < 256; ++h) {
        ys[std::size_t(h)] = frame.y(h);
        greys[std::size_t(h)] = grey(h);
    }

    points.resize(std::size_t(width) * std::size_t(height));
    GridPoint *out = points.data();
    if (!map.isByte()) {
        // The same arithmetic on the height in grey levels (16-bit) or in
        // the map's own unit (float), coloured by the 8-bit view.
        const std::vector<std::uint8_t> grey = byteView(map);
        for (int row = 0; row < height; ++row) {
            if (progress)
                progress(rowPercent(row, height));
            const float z = frame.z(row);
            for (int col = 0; col < width; ++col) {
                const std::size_t i = map.index(col, row);
                const std::uint8_t g = grey[i];
                *out++ = GridPoint{
                    xs[std::size_t(col)], frame.y(map.heightAt(col, row)), z, {g, g, g, 255}};
            }
        }
        return points;
    }
    for (int row = 0; row < height; ++row) {
        if (progress)
            progress(rowPercent(row, height));
        const float z = frame.z(row);
        const std::uint8_t *source = map.row(row);
        for (int col = 0; col < width; ++col) {
            const std::uint8_t h = source[col];
            const std::uint8_t g = greys[h];
            *out++ = GridPoint{xs[std::size_t(col)], ys[h], z, {g, g, g, 255}};
        }
    }
    return points;
}
