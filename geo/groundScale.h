// A pixel's size on the ground in metres, east-west and north-south
// separately, for maps in degrees of latitude and longitude.
#pragma once

struct Ellipsoid {
    double semiMajor = 6378137.0;             // a, metres
    double inverseFlattening = 298.257223563; // 1 / f; 0 for a sphere
};

struct GroundSize {
    double eastWest = 0;   // along a row
    double northSouth = 0; // along a column
};

// A pixel of degreesWide x degreesHigh at latitude (degrees) on the
// ellipsoid, from its radii of curvature there: the meridian's
// M = a (1 - e^2) / (1 - e^2 sin^2 lat)^(3/2) for north-south and the
// parallel's N cos lat, N = a / sqrt(1 - e^2 sin^2 lat), for east-west.
GroundSize geographicPixelSize(const Ellipsoid &ellipsoid, double latitude, double degreesWide,
                               double degreesHigh);
