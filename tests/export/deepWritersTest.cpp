// The STL writers on 16-bit and float maps, read back by an independent
// parser: corners at the float heights, and each facet's normal a unit
// vector perpendicular to its edges, pointing up (+z).
#include "stl/gridTables.h"
#include "stl/stlAsciiWriter.h"
#include "stl/stlBinaryWriter.h"
#include "tests/support/meshFileReader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Row 0 puts 1 beside 65535, so some facets are nearly vertical, and values such as 257 and 40000
// would change if a writer cut them to 8 bits.
HeightField sixteenBit()
{
    HeightField map;
    map.width = 4, map.height = 3, map.depth = SampleDepth::U16;
    map.wide = {0, 1, 65535, 30000, 12345, 257, 40000, 2, 999, 65534, 100, 7};
    return map;
}

// Negative, fractional and very large heights meet in one 3 x 3 grid, which whole-number code
// could not reproduce.
HeightField floats()
{
    HeightField map;
    map.width = 3, map.height = 3, map.depth = SampleDepth::F32;
    map.real = {0.1f, -3.5f, 1e6f, 2.25f, 0, 7.75f, -1e-3f, 42, 0.3f};
    return map;
}

void expectTrueFacets(const HeightField &map, const std::vector<FileFacet> &facets)
{
    // Two triangles per cell: a 4 x 3 map has 3 * 2 cells and so 12 facets.
    ASSERT_EQ(facets.size(), std::size_t(2 * (map.width - 1) * (map.height - 1)));
    for (const FileFacet &f : facets) {
        for (const FilePoint &c : f.corners)
            EXPECT_EQ(c[2], map.heightFloat(int(c[0]), int(c[1])));
        const double n[3] = {f.normal[0], f.normal[1], f.normal[2]};
        EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 1e-6);
        EXPECT_GT(n[2], 0);
        // Two edges leaving corner 0 span the facet's plane, so a normal perpendicular to both is
        // perpendicular to the facet.
        for (std::size_t j : {1, 2}) {
            double edge[3], length = 0;
            for (std::size_t k = 0; k < 3; ++k)
                edge[k] = double(f.corners[j][k]) - f.corners[0][k], length += edge[k] * edge[k];
            const double dot = n[0] * edge[0] + n[1] * edge[1] + n[2] * edge[2];
            // Dividing by the edge length turns the dot product into a cosine. Without it the
            // rounding of a float normal, multiplied by an edge about 1e6 long, would exceed the
            // tolerance.
            EXPECT_NEAR(dot / std::sqrt(length), 0, 1e-6);
        }
    }
}

} // namespace

TEST(DeepWriters, StlFacetsHaveTheFloatHeightsAndUnitNormals)
{
    for (const HeightField &map : {sixteenBit(), floats()}) {
        GridTables tables;
        FillGridTables(tables, map);
        StringSink binary, ascii;
        writeStlBinary(tables, binary);
        writeStlAscii(tables, "deep", ascii);
        expectTrueFacets(map, readStlBinaryFacets(binary.bytes));
        expectTrueFacets(map, readStlAsciiFacets(ascii.bytes));
        EXPECT_EQ(ascii.bytes.substr(ascii.bytes.size() - 17), "\r\nendsolid deep\r\n");
    }
}
