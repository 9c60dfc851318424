// Where a map lies on the Earth, as its file's georeference says: the
// coordinate system, where the top-left pixel corner is, how large a pixel
// is in the system's units and on the ground, and the heights' unit.
#pragma once

#include <string>

struct GeoReference {
    std::string crsWkt;      // the coordinate reference system as WKT
    std::string crsName;     // its name for people ("WGS 84 / UTM zone 33N")
    bool geographic = false; // degrees of latitude and longitude, not a projection

    // The top-left corner of pixel (0, 0) in the system's units; x grows to
    // the east along columns, y to the north against rows.
    double originX = 0;
    double originY = 0;
    // One pixel's size in the system's units, both positive (rows go south).
    double pixelWidth = 1;
    double pixelHeight = 1;

    // One pixel's size on the ground in metres: x along the columns
    // (east-west), y along the rows (north-south), at the map's centre.
    double groundPixelWidth = 1;
    double groundPixelHeight = 1;

    // The heights' unit and its length in metres ("m" 1, "ft" 0.3048, ...);
    // heightUnitKnown is false when the file did not say and metres were taken.
    std::string heightUnit = "m";
    double heightToMetres = 1;
    bool heightUnitKnown = false;
};
