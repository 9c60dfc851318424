// What the viewer draws of a map with holes: its triangles cover each valid
// cell once and no cell with a missing corner; a map without holes keeps the
// serpentine strip.
#include "cellCoverage.h"
#include "holeMaps.h"
#include "holes/noDataSamples.h"
#include "surface/depthMesh.h"
#include "surface/serpentineStrip.h"

#include <gtest/gtest.h>

namespace {

class ValidCellIndices : public testing::TestWithParam<HoleMap> {};

} // namespace

TEST_P(ValidCellIndices, CoversTheValidCellsOnly)
{
    const HeightField &map = GetParam().map;
    const DepthMesh mesh = convertDepthMap(map, 256);
    ASSERT_TRUE(mesh.holes);
    const auto sample = [&](std::uint32_t i) -> SamplePoint {
        const int c = int(i % std::uint32_t(map.width)), r = int(i / std::uint32_t(map.width));
        return {double(c), double(r), map.heightFloat(c, r)};
    };
    ASSERT_EQ(mesh.strip.size() % 3, 0u);
    std::vector<SampleTriangle> triangles;
    for (std::size_t i = 0; i < mesh.strip.size(); i += 3) {
        // The table's rows run along +z seen from +y: counter-clockwise in
        // (column, row) is clockwise there, as the serpentine's first one.
        triangles.push_back(
            {sample(mesh.strip[i]), sample(mesh.strip[i + 2]), sample(mesh.strip[i + 1])});
    }
    EXPECT_EQ(checkCellCoverage(map, triangles), "");
}

INSTANTIATE_TEST_SUITE_P(Maps, ValidCellIndices, testing::ValuesIn(holeMaps()),
                         [](const auto &info) { return info.param.name; });

TEST(ValidCellIndicesPlain, AMapWithoutHolesKeepsTheSerpentine)
{
    const HeightField map = withHoles(rampOf(5, 4, SampleDepth::U8), {});
    const DepthMesh mesh = convertDepthMap(map, 256);
    EXPECT_FALSE(mesh.holes);
    EXPECT_EQ(mesh.strip, buildSerpentineStrip(5, 4));
}
