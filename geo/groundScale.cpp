/*
 * Turns a pixel's angular size into metres by multiplying each angle, in radians, by the
 * ellipsoid's radius of curvature in that direction.
 */
#include "geo/groundScale.h"

#include <cmath>
#include <numbers>

GroundSize geographicPixelSize(const Ellipsoid &ellipsoid, double latitude, double degreesWide,
                               double degreesHigh)
{
    // An inverseFlattening of 0 gives e2 = 0 and w = 1, so both radii equal semiMajor.
    const double f = ellipsoid.inverseFlattening > 0 ? 1 / ellipsoid.inverseFlattening : 0;
    const double e2 = f * (2 - f);
    const double phi = latitude * std::numbers::pi / 180;
    const double s = std::sin(phi);
    const double w = 1 - e2 * s * s;
    const double meridian = ellipsoid.semiMajor * (1 - e2) / (w * std::sqrt(w));
    const double normal = ellipsoid.semiMajor / std::sqrt(w);
    const double radian = std::numbers::pi / 180;
    return {degreesWide * radian * normal * std::cos(phi), degreesHigh * radian * meridian};
}
