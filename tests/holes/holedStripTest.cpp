// The viewer's strip over a map with holes: its non-degenerate triangles
// cover each valid cell once and no cell with a missing corner; a map
// without holes keeps the serpentine strip.
#include "cellCoverage.h"
#include "holeMaps.h"
#include "holes/noDataSamples.h"
#include "surface/depthMesh.h"
#include "surface/holedStrip.h"
#include "surface/serpentineStrip.h"

#include <gtest/gtest.h>

namespace {

class HoledStrip : public testing::TestWithParam<HoleMap> {};

} // namespace

TEST_P(HoledStrip, CoversTheValidCellsOnly)
{
    const HeightField &map = GetParam().map;
    const DepthMesh mesh = convertDepthMap(map, 256);
    ASSERT_TRUE(mesh.holes);
    const auto sample = [&](std::uint32_t i) -> SamplePoint {
        const int c = int(i % std::uint32_t(map.width)), r = int(i / std::uint32_t(map.width));
        return {double(c), double(r), map.heightFloat(c, r)};
    };
    std::vector<SampleTriangle> triangles;
    for (std::size_t i = 0; i + 2 < mesh.strip.size(); ++i) {
        const std::uint32_t a = mesh.strip[i], b = mesh.strip[i + 1], c = mesh.strip[i + 2];
        if (a == b || b == c || a == c)
            continue;
        // Both faces are drawn: the winding alternates along a strip.
        SampleTriangle t{sample(a), sample(b), sample(c)};
        const double twice = (t[1][0] - t[0][0]) * (t[2][1] - t[0][1]) -
                             (t[1][1] - t[0][1]) * (t[2][0] - t[0][0]);
        if (twice < 0)
            std::swap(t[1], t[2]);
        triangles.push_back(t);
    }
    EXPECT_EQ(checkCellCoverage(map, triangles), "");
}

INSTANTIATE_TEST_SUITE_P(Maps, HoledStrip, testing::ValuesIn(holeMaps()),
                         [](const auto &info) { return info.param.name; });

TEST(HoledStripPlain, AMapWithoutHolesKeepsTheSerpentine)
{
    const HeightField map = withHoles(rampOf(5, 4, SampleDepth::U8), {});
    const DepthMesh mesh = convertDepthMap(map, 256);
    EXPECT_FALSE(mesh.holes);
    EXPECT_EQ(mesh.strip, buildSerpentineStrip(5, 4));
}
