// The lighting normals against the surface the grid points span: each must
// be the unit normal of the tangents between its neighbours' positions.
#include "surface/depthMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// The height position is out of 256: the tests here pass 0 for no height at all and 256 for the
// full height, so 128 halves it. The pattern picks the formula in mapOf.
struct NormalCase {
    const char *name;
    int width, height, heightPosition;
    int pattern; // 0 flat, 1 ramp across, 2 ramp down, 3 random
};

void PrintTo(const NormalCase &c, std::ostream *os) { *os << c.name; }

// Builds the case's map in row order. The generator has a fixed seed, so a random case gives the
// same heights on every run and a failure can be repeated. The ramps stay inside a byte for the
// sizes used: across, 9 columns end at 8 * 9 = 72; down, 12 rows end at 250 - 11 * 7 = 173.
HeightField mapOf(const NormalCase &c)
{
    HeightField map{c.width, c.height, std::vector<std::uint8_t>(std::size_t(c.width) * c.height)};
    std::mt19937 random(7);
    for (int r = 0; r < c.height; ++r)
        for (int col = 0; col < c.width; ++col)
            map.heights[map.index(col, r)] = std::uint8_t(c.pattern == 0   ? 90
                                                          : c.pattern == 1 ? col * 9
                                                          : c.pattern == 2 ? 250 - r * 7
                                                                           : random() % 256);
    return map;
}

// Each coordinate is widened to double before the subtraction, so the expected tangents add no
// rounding of their own.
Vec3d operator-(const GridPoint &a, const GridPoint &b)
{
    return {double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z};
}

// Undoes the integer storage of a normal, in which 32767 stands for 1.0.
Vec3d decoded(const GridNormal &n)
{
    return (1 / 32767.0) * Vec3d{double(n.x), double(n.y), double(n.z)};
}

class GridNormals : public testing::TestWithParam<NormalCase> {};

TEST_P(GridNormals, AreTheUnitNormalsOfTheNeighbourTangents)
{
    const NormalCase &c = GetParam();
    const DepthMesh mesh = convertDepthMap(mapOf(c), c.heightPosition);
    ASSERT_EQ(mesh.normals.size(), mesh.points.size());
    // Grid points lie row after row, so the point below another is one width further on.
    const auto point = [&](int col, int row) {
        return mesh.points[std::size_t(row) * c.width + col];
    };
    for (int r = 0; r < c.height; ++r)
        for (int col = 0; col < c.width; ++col) {
            // Central differences inside, one-sided at the border; a single
            // row or column has no slope across it.
            const Vec3d across = c.width == 1 ? Vec3d{1, 0, 0}
                                              : point(std::min(col + 1, c.width - 1), r) -
                                                    point(std::max(col - 1, 0), r);
            const Vec3d down = c.height == 1 ? Vec3d{0, 0, 1}
                                             : point(col, std::min(r + 1, c.height - 1)) -
                                                   point(col, std::max(r - 1, 0));
            // The order of the factors decides the side the normal points to. On a flat map, down
            // (0, 0, 1) cross across (1, 0, 0) gives (0, 1, 0), which is up; swapped, it would
            // point down and every case would fail.
            const Vec3d normal = cross(down, across);
            const Vec3d expected = (1 / length(normal)) * normal;
            const Vec3d got = decoded(mesh.normals[std::size_t(r) * c.width + col]);
            // Rounding to integers moves a component by at most half of 1 / 32767, about 0.000015,
            // so 1e-4 leaves room for that but not for a wrong tangent.
            ASSERT_NEAR(length(got), 1.0, 1e-4) << col << "," << r;
            ASSERT_LT(length(got - expected), 1e-4) << col << "," << r;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Maps, GridNormals,
    testing::Values(NormalCase{"flat", 6, 5, 128, 0}, NormalCase{"rampAcross", 9, 4, 256, 1},
                    NormalCase{"rampDown", 3, 12, 64, 2}, NormalCase{"random", 17, 11, 128, 3},
                    NormalCase{"randomSteep", 8, 8, 256, 3},
                    NormalCase{"noHeightFactor", 8, 8, 0, 3}, NormalCase{"oneRow", 7, 1, 128, 3},
                    NormalCase{"oneColumn", 1, 7, 128, 3}, NormalCase{"onePixel", 1, 1, 128, 3},
                    // big enough to be split into bands over several threads
                    NormalCase{"bigRandom", 1100, 1000, 128, 3}),
    [](const testing::TestParamInfo<NormalCase> &info) { return std::string(info.param.name); });

TEST(GridNormalsDepth, SixteenBitSamplesGiveTheNormalsOfTheirEightBitLevels)
{
    const HeightField bytes = mapOf({"random", 9, 7, 128, 3});
    HeightField wide{9, 7, {}, SampleDepth::U16};
    // Times 257 repeats the byte in both halves of the 16-bit sample: 128 becomes 32896 and 255
    // becomes 65535, so both ends of the range match exactly.
    for (std::uint8_t h : bytes.heights)
        wide.wide.push_back(std::uint16_t(h * 257));
    const GridNormalTable a = buildGridNormals(bytes, 0.5);
    const GridNormalTable b = buildGridNormals(wide, 0.5);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_TRUE(a[i].x == b[i].x && a[i].y == b[i].y && a[i].z == b[i].z) << i;
    EXPECT_TRUE(buildGridNormals(HeightField{}, 0.5).empty());

    // A float map's missing height gives the normals beside it no slope.
    HeightField real{3, 3, {}, SampleDepth::F32, {}, {1, 2, 3, 4, NAN, 6, 7, 8, 9}};
    // Every normal must keep unit length, the centre's own included. The margin of 2 allows for
    // rounding the three components.
    for (const GridNormal &n : buildGridNormals(real, 1.0))
        EXPECT_NEAR(std::hypot(n.x, n.y, n.z), 32767, 2);
    const GridNormalTable normals = buildGridNormals(real, 1.0);
    // Point 1 has finite heights 1 and 3 to its left and right, which alone would tilt it along x.
    // The exact (0, 32767, 0) shows that one missing neighbour drops both slopes, not just the one
    // it belongs to.
    for (std::size_t beside : {1, 3, 5, 7})
        EXPECT_TRUE(normals[beside].x == 0 && normals[beside].y == 32767 && normals[beside].z == 0)
            << beside;
}

} // namespace
