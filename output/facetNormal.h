// Facet normals by the right-hand rule, and the text form STL files use.
#pragma once

#include <string>

struct Normal {
    float x, y, z;
};

// The unit normal of the triangle p1, p2, p3: (p2 - p1) x (p3 - p1)
// normalised, in double, rounded to float; zero components are +0. A
// triangle without area gives 0 0 0.
Normal facetNormal(const double p1[3], const double p2[3], const double p3[3]);
// The unit vector along (x, y, z), computed the same way.
Normal normalised(double x, double y, double z);

// Room formatFloat needs: the longest float in positional notation.
inline constexpr int kMaxFloatText = 64;
// The shortest decimal that reads back as value, in positional notation
// without exponent or trailing zeros; -0 is written 0. Returns the end.
char *formatFloat(char *out, float value);
std::string floatText(float value);
