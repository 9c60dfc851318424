// The STL writers on 16-bit and float maps, read back by an independent
// parser: corners at the float heights, and each facet's normal a unit
// vector perpendicular to its edges, pointing up (+z).
#include "gridTables.h"
#include "stlAsciiWriter.h"
#include "stlBinaryWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

struct Facet {
    double normal[3];
    double corner[3][3];
};

std::vector<Facet> parseBinary(const std::string &bytes)
{
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    EXPECT_EQ(bytes.size(), 84 + 50 * std::size_t(count));
    std::vector<Facet> facets(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        float v[12];
        std::memcpy(v, bytes.data() + 84 + 50 * std::size_t(i), 48);
        for (int k = 0; k < 3; ++k) {
            facets[i].normal[k] = v[k];
            for (int j = 0; j < 3; ++j)
                facets[i].corner[j][k] = v[3 + 3 * j + k];
        }
    }
    return facets;
}

std::vector<Facet> parseAscii(const std::string &text)
{
    std::vector<Facet> facets;
    std::istringstream in(text);
    std::string word;
    int corner = 0;
    while (in >> word) {
        if (word == "normal") {
            facets.emplace_back();
            corner = 0;
            for (double &n : facets.back().normal)
                in >> word, n = std::strtof(word.c_str(), nullptr);
        } else if (word == "vertex") {
            for (double &x : facets.back().corner[corner])
                in >> word, x = std::strtof(word.c_str(), nullptr);
            ++corner;
        }
    }
    return facets;
}

HeightField sixteenBit()
{
    HeightField map;
    map.width = 4, map.height = 3, map.depth = SampleDepth::U16;
    map.wide = {0, 1, 65535, 30000, 12345, 257, 40000, 2, 999, 65534, 100, 7};
    return map;
}

HeightField floats()
{
    HeightField map;
    map.width = 3, map.height = 3, map.depth = SampleDepth::F32;
    map.real = {0.1f, -3.5f, 1e6f, 2.25f, 0, 7.75f, -1e-3f, 42, 0.3f};
    return map;
}

void expectTrueFacets(const HeightField &map, const std::vector<Facet> &facets)
{
    ASSERT_EQ(facets.size(), std::size_t(2 * (map.width - 1) * (map.height - 1)));
    for (const Facet &f : facets) {
        for (const auto &c : f.corner)
            EXPECT_EQ(float(c[2]), map.heightFloat(int(c[0]), int(c[1])));
        const double *n = f.normal;
        EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 1e-6);
        EXPECT_GT(n[2], 0);
        for (int j : {1, 2}) {
            double edge[3], length = 0;
            for (int k = 0; k < 3; ++k)
                edge[k] = f.corner[j][k] - f.corner[0][k], length += edge[k] * edge[k];
            const double dot = n[0] * edge[0] + n[1] * edge[1] + n[2] * edge[2];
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
        expectTrueFacets(map, parseBinary(binary.bytes));
        expectTrueFacets(map, parseAscii(ascii.bytes));
        EXPECT_EQ(ascii.bytes.substr(ascii.bytes.size() - 17), "\r\nendsolid deep\r\n");
    }
}
