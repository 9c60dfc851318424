// The grid point table: one coloured, normalised point per depth-map pixel.
#pragma once

#include "heightfield/heightField.h"
#include "surface/vec.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

// 16 bytes, laid out for a vertex buffer as is: the grey is kept as bytes,
// which read back normalised are exactly h / 255.
struct GridPoint {
    float x, y, z;
    std::uint8_t rgba[4]; // the grey of h (heightGrey.h) thrice, 255

    Vec3f position() const { return {x, y, z}; }
    Rgba colour() const;
};
static_assert(sizeof(GridPoint) == 16);

// Called once per row before the row is read, with the integer percentage of
// rows done (row / (H - 1) * 100; a single row counts as 100).
using RowProgress = std::function<void(int percent)>;

int rowPercent(int row, int height);

// Where the grid puts a pixel: x = (col - W / 2) / m, y = h * f / m,
// z = (row - H / 2) / m with m = max(W, H) and f = P / 256, so any mesh over
// the map's samples lands on the grid's points to the bit.
//
// A georeferenced map is drawn at its true proportions instead: a column
// step is the ground pixel width gx, a row step the ground pixel height gz
// and a height its length in metres (unit factor u), all over the longer
// ground side: x = (col - W / 2) gx / m, y = h u f / m, z = (row - H / 2) gz / m
// with m = max(W gx, H gz). Without a georeference gx = gz = u = 1, the
// first form to the bit.
struct GridFrame {
    GridFrame(int width, int height, int heightPosition)
        : GridFrame(width, height, heightPosition, 1, 1, 1)
    {}
    GridFrame(const HeightField &map, int heightPosition);

    float x(int col) const { return float((col - halfWidth) * gx / m); }
    float y(double h) const { return float(h * f * u / m); }
    float z(int row) const { return float((row - halfHeight) * gz / m); }

    double halfWidth, halfHeight, gx, gz, u, m, f;

private:
    GridFrame(int width, int height, int heightPosition, double groundX, double groundZ,
              double heightToMetres)
        : halfWidth(width / 2.0), halfHeight(height / 2.0), gx(groundX), gz(groundZ),
          u(heightToMetres), m(std::max(width * groundX, height * groundZ)),
          f(heightPosition / 256.0)
    {}
};

// Row-major table, index = row * W + col. heightPosition is the height-factor
// track bar's position P (0..256), f = P / 256, y = height * f / max(W, H)
// with the height in height units at any depth, so a 16-bit map gives its
// 8-bit twin's points; the grey is the 8-bit view's (byteView). An empty map
// gives an empty table.
std::vector<GridPoint> buildGridPoints(const HeightField &map, int heightPosition,
                                       const RowProgress &progress = {});
