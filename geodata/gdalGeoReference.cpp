// A dataset's georeference: the coordinate system from its WKT, the
// geotransform's origin and pixel size, the pixel's size on the ground in
// metres (a projection's linear unit, or the ellipsoid's radii of curvature
// at the map's centre latitude for degrees) and the heights' unit.
#include "geo/groundScale.h"
#include "geo/lengthUnits.h"
#include "geodata/gdalDataset.h"

#include <ogr_spatialref.h>

#include <cmath>
#include <cstdio>

namespace geodata {

using depthread::openError;

namespace {

// Nine significant digits for the error messages; even -1.23456789e-308 fits the buffer.
std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// Sets the three height fields only for a unit that lengthUnitNamed knows. Otherwise geo keeps
// what it held and note, if there is one, is told.
void takeHeightUnit(GeoReference &geo, GDALRasterBand &band, const std::string &name,
                    const std::function<void(const std::string &)> &note)
{
    // A std::string must not be built from a null pointer; the empty text used instead matches no
    // spelling.
    const std::string unit = band.GetUnitType() ? band.GetUnitType() : "";
    if (const std::optional<LengthUnit> known = lengthUnitNamed(unit)) {
        geo.heightUnit = known->name;
        geo.heightToMetres = known->metres;
        geo.heightUnitKnown = true;
        return;
    }
    if (!note)
        return;
    if (unit.empty())
        note("\"" + name + "\" gives no unit for its heights: taken as metres");
    else
        note("\"" + name + "\" gives its heights in \"" + unit +
             "\", not a length unit known here (m, ft, US ft): taken as metres");
}

} // namespace

std::optional<GeoReference> geoReferenceOf(GDALDataset &dataset, GDALRasterBand &band,
                                           const std::string &name,
                                           const std::function<void(const std::string &)> &note)
{
    // GDAL's order: x = t[0] + column * t[1] + row * t[2] and y = t[3] + column * t[4] + row *
    // t[5].
    double t[6] = {0, 1, 0, 0, 0, 1};
    const OGRSpatialReference *crs = dataset.GetSpatialRef();
    if (dataset.GetGeoTransform(t) != CE_None || crs == nullptr)
        return std::nullopt;
    if (t[2] != 0 || t[4] != 0)
        throw openError(name, "its geotransform is rotated or sheared (row and column terms " +
                                  number(t[2]) + " and " + number(t[4]) +
                                  "); only north-up maps can be read (gdalwarp makes one)");
    // Written as negations so that a NaN pixel size is refused too: t[1] <= 0 would be false for
    // NaN and let it through.
    if (!(t[1] > 0) || !(t[5] < 0) || !std::isfinite(t[0]) || !std::isfinite(t[3]))
        throw openError(name, "its geotransform does not run east along rows and south down "
                              "columns (pixel size " +
                                  number(t[1]) + " x " + number(t[5]) +
                                  "); only north-up maps can be read (gdalwarp makes one)");
    GeoReference geo;
    char *wkt = nullptr;
    if (crs->exportToWkt(&wkt) == OGRERR_NONE && wkt)
        geo.crsWkt = wkt;
    // exportToWkt allocates the text and leaves it to the caller to free with CPLFree, which
    // accepts null.
    CPLFree(wkt);
    geo.crsName = crs->GetName() ? crs->GetName() : "";
    geo.originX = t[0];
    geo.originY = t[3];
    geo.pixelWidth = t[1];
    // Stored positive, so y falls by pixelHeight with each row down from originY.
    geo.pixelHeight = -t[5];
    if (crs->IsGeographic()) {
        geo.geographic = true;
        OGRErr error = OGRERR_NONE;
        Ellipsoid ellipsoid;
        ellipsoid.semiMajor = crs->GetSemiMajor(&error);
        ellipsoid.inverseFlattening = crs->GetInvFlattening(&error);
        // The angular unit in degrees (grads and radians exist).
        const double toDegrees = crs->GetAngularUnits() * 180 / M_PI;
        // The latitude halfway down the map: from 50 degrees with 1000 rows of 0.01, 50 - 0.01 *
        // 1000 / 2 = 45. This one latitude serves all rows, although the east-west size really
        // changes from row to row.
        const double centre =
            (geo.originY - geo.pixelHeight * dataset.GetRasterYSize() / 2.0) * toDegrees;
        const GroundSize ground = geographicPixelSize(ellipsoid, centre, geo.pixelWidth * toDegrees,
                                                      geo.pixelHeight * toDegrees);
        geo.groundPixelWidth = ground.eastWest;
        geo.groundPixelHeight = ground.northSouth;
    } else {
        // Metres in one unit of the projection: a 10 ft pixel at 0.3048 becomes 3.048 m.
        const double metres = crs->GetLinearUnits();
        geo.groundPixelWidth = geo.pixelWidth * metres;
        geo.groundPixelHeight = geo.pixelHeight * metres;
    }
    // Comes after the checks that throw, so a refused map sends no note about its unit.
    takeHeightUnit(geo, band, name, note);
    return geo;
}

} // namespace geodata
