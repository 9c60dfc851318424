/*
 * Turns triangle corners into unit normals by way of a cross product, and floats into text with
 * std::to_chars.
 */
#include "output/facetNormal.h"

#include <charconv>
#include <cmath>

Normal normalised(double x, double y, double z)
{
    const double length = std::sqrt(x * x + y * y + z * z);
    // Dividing by a zero length would give NaN components.
    if (length == 0)
        return {0, 0, 0};
    // Adding +0 turns a -0 component into 0, so equal planes give equal bytes.
    return {float(x / length + 0.0), float(y / length + 0.0), float(z / length + 0.0)};
}

Normal facetNormal(const double p1[3], const double p2[3], const double p3[3])
{
    const double u[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const double v[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
    // Corners (0,0,0), (1,0,0), (0,1,0) give u = (1,0,0), v = (0,1,0) and the normal (0,0,1);
    // swapping p2 and p3 flips it.
    return normalised(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                      u[0] * v[1] - u[1] * v[0]);
}

char *formatFloat(char *out, float value)
{
    if (value == 0)
        value = 0; // drops the sign of -0
    return std::to_chars(out, out + kMaxFloatText, value, std::chars_format::fixed).ptr;
}

std::string floatText(float value)
{
    char text[kMaxFloatText];
    // to_chars adds no terminating null, so the returned end sets the length.
    return std::string(text, formatFloat(text, value));
}
