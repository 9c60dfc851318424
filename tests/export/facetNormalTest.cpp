/*
 * Checks the text form of floats, the normal computed from three corners, and the lookup tables
 * that hold ready normals and their STL lines for grid cells. The first two are tested against
 * values worked out by hand. They then serve as the reference for the tables: a key is made from
 * three corner heights, and the entry under it must equal what facetNormal and floatText give for
 * the same corners. An error in facetNormal can therefore also show up as a mismatch in the table
 * test.
 */
#include "output/facetNormal.h"
#include "stl/normalTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

struct FloatCase {
    float value;
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its text; without
// it the struct would be printed as raw bytes.
inline void PrintTo(const FloatCase &c, std::ostream *os) { *os << c.text; }

class FloatText : public testing::TestWithParam<FloatCase> {};

TEST_P(FloatText, IsTheShortestPlainDecimal)
{
    EXPECT_EQ(floatText(GetParam().value), GetParam().text);
}

// The cases cover the sign of zero, which is dropped, and values such as 1e-5 and 3e7, which a
// shortest format might write with an exponent. 1/sqrt(2) needs eight digits to read back as the
// same float.
INSTANTIATE_TEST_SUITE_P(Values, FloatText,
                         testing::Values(FloatCase{0.0f, "0"}, FloatCase{-0.0f, "0"},
                                         FloatCase{1.0f, "1"}, FloatCase{-1.0f, "-1"},
                                         FloatCase{0.5f, "0.5"},
                                         FloatCase{float(1 / std::sqrt(2.0)), "0.70710677"},
                                         FloatCase{0.1f, "0.1"}, FloatCase{1e-5f, "0.00001"},
                                         FloatCase{3e7f, "30000000"}));

TEST(FloatText, ReadsBackToTheSameFloatWithoutExponent)
{
    // The smallest and the largest float give the longest texts. 130051 is 255 * 255 + 255 * 255 +
    // 1, so the last value is the z part of the unit normal when an 8-bit cell rises by 255 along
    // both axes.
    for (float value : {0.0027734f, -0.3333333f, 123.456f, std::numeric_limits<float>::denorm_min(),
                        std::numeric_limits<float>::max(), float(1 / std::sqrt(130051.0))}) {
        const std::string text = floatText(value);
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
    }
}

TEST(FacetNormal, FollowsTheRightHandRule)
{
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
    const Normal up = facetNormal(a, b, c);
    EXPECT_EQ(up.x, 0.0f);
    EXPECT_EQ(up.y, 0.0f);
    EXPECT_EQ(up.z, 1.0f);
    // Swapping two corners reverses the winding, and the normal with it.
    const Normal down = facetNormal(a, c, b);
    EXPECT_EQ(down.z, -1.0f);
    // A slope rising along x tilts the normal towards -x, unit length.
    const double p[3] = {0, 0, 0}, q[3] = {1, 0, 1}, r[3] = {0, 1, 0};
    // The edges are (1, 0, 1) and (0, 1, 0). Their cross product is (-1, 0, 1), of length sqrt(2).
    const Normal tilted = facetNormal(p, q, r);
    EXPECT_FLOAT_EQ(tilted.x, float(-1 / std::sqrt(2.0)));
    EXPECT_EQ(tilted.y, 0.0f);
    EXPECT_FLOAT_EQ(tilted.z, float(1 / std::sqrt(2.0)));
    // Two equal corners enclose no area. The result must be the zero vector, not the NaN that
    // dividing by a zero length would give.
    const Normal none = facetNormal(p, p, q);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.z, 0.0f);
}

// Bit for bit, so a -0 where the table has 0 shows.
bool sameNormal(const Normal &a, const Normal &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The looked-up normals of both triangle kinds are exactly those of the
// triangles' own corners, over the whole range of heights.
TEST(GridNormals, MatchTheFacetNormalsOfTheCellTriangles)
{
    const GridNormals normals;
    GridNormalLines lines;
    // The lists contain both 0 and 255, so height differences reach 255 in either direction, where
    // a key would first leave its table.
    for (int a : {0, 1, 17, 128, 254, 255})
        for (int b : {0, 3, 99, 200, 255})
            for (int c : {0, 2, 128, 255}) {
                // First triangle: top-left (0,0,a), top-right (1,0,b), bottom-left (0,1,c).
                const double tl[3] = {0, 0, double(a)}, tr[3] = {1, 0, double(b)},
                             bl[3] = {0, 1, double(c)};
                const int first = firstTriangleKey(a, b, c);
                EXPECT_TRUE(sameNormal(normals[first], facetNormal(tl, tr, bl)))
                    << a << ' ' << b << ' ' << c;
                // Second: top-right (1,0,a), bottom-right (1,1,b), bottom-left (0,1,c).
                const double tr2[3] = {1, 0, double(a)}, br[3] = {1, 1, double(b)},
                             bl2[3] = {0, 1, double(c)};
                const int second = secondTriangleKey(a, b, c);
                const Normal expected = facetNormal(tr2, br, bl2);
                EXPECT_TRUE(sameNormal(normals[second], expected)) << a << ' ' << b << ' ' << c;
                // The text is taken with its stored length and has to include the closing CR LF.
                const auto &line = lines[second];
                EXPECT_EQ(std::string(line.text, line.length),
                          "facet normal " + floatText(expected.x) + " " + floatText(expected.y) +
                              " " + floatText(expected.z) + "\r\n");
            }
}
