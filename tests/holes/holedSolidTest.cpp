// Solids and sized models of maps with samples without a height, read back
// from OBJ, binary STL and 3MF without the code that wrote them: closed
// (every edge in two facets, every directed edge once), outward, no
// degenerate facet, a top over the valid cells only and a volume equal to
// the valid cells' prisms computed from the map itself. admesh and
// PrusaSlicer find nothing to repair.
#include "holeMaps.h"
#include "meshfile/meshFile.h"
#include "tests/support/meshFileReader.h"
#include "tests/support/scratchFolder.h"
#include "tests/support/solidFacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kSize = 40, kHeight = 10, kBase = 2;

// The solid's volume by the map alone: each valid cell's two triangles'
// prisms from the bottom, the model's z of a height being the frame's
// (heights 0 to 255 to 0 to kHeight for integer maps, the lowest to highest
// valid height for float maps).
double expectedVolume(const HeightField &map)
{
    double lowest = INFINITY, highest = -INFINITY;
    for (int r = 0; r < map.height; ++r)
        for (int c = 0; c < map.width; ++c)
            if (hasHeight(map, c, r))
                lowest = std::min(lowest, map.heightAt(c, r)),
                highest = std::max(highest, map.heightAt(c, r));
    const bool real = map.depth == SampleDepth::F32;
    const auto z = [&](int c, int r) {
        return real ? (map.heightAt(c, r) - lowest) * kHeight / (highest - lowest)
                    : map.heightAt(c, r) * kHeight / 255;
    };
    double low = 0;
    for (int r = 0; r < map.height; ++r)
        for (int c = 0; c < map.width; ++c)
            if (hasHeight(map, c, r))
                low = std::min(low, z(c, r));
    const double bottom = low - kBase, pitch = kSize / (map.width - 1);
    double volume = 0;
    for (int r = 0; r + 1 < map.height; ++r)
        for (int c = 0; c + 1 < map.width; ++c)
            if (cellHasHeights(map, c, r)) {
                const double tl = z(c, r), tr = z(c + 1, r), bl = z(c, r + 1), br = z(c + 1, r + 1);
                volume += pitch * pitch / 2 * ((tl + tr + bl) / 3 - bottom);
                volume += pitch * pitch / 2 * ((tr + br + bl) / 3 - bottom);
            }
    return volume;
}

std::size_t validCells(const HeightField &map)
{
    std::size_t cells = 0;
    for (int r = 0; r + 1 < map.height; ++r)
        for (int c = 0; c + 1 < map.width; ++c)
            cells += cellHasHeights(map, c, r);
    return cells;
}

// Samples where two valid cells meet only at their corner: STL, which has
// no shared vertices, shows the wall edge there in four facets, two each way.
std::size_t cornerContacts(const HeightField &map)
{
    std::size_t contacts = 0;
    for (int r = 1; r + 1 < map.height; ++r)
        for (int c = 1; c + 1 < map.width; ++c) {
            const bool nw = cellHasHeights(map, c - 1, r - 1), ne = cellHasHeights(map, c, r - 1),
                       sw = cellHasHeights(map, c - 1, r), se = cellHasHeights(map, c, r);
            contacts += (nw && se && !ne && !sw) || (ne && sw && !nw && !se);
        }
    return contacts;
}

class HoledSolids : public ScratchFolder, public testing::WithParamInterface<HoleMap> {
protected:
    std::string write(ExportFormat format, const HeightField &map, bool solid)
    {
        const std::string file = path("out" + std::string(suffixOf(format)));
        SolidOptions options;
        options.solid = solid, options.size = kSize, options.height = kHeight;
        if (solid)
            options.base = kBase;
        GridTables tables;
        writeExportFile({format, {}, options, "map"}, map, nullptr, file, {}, tables);
        return file;
    }
};

} // namespace

TEST_P(HoledSolids, AreClosedOutwardAndHoldTheValidCellsPrisms)
{
    const HeightField &map = GetParam().map;
    const double pitch = kSize / (map.width - 1);
    for (const ExportFormat format :
         {ExportFormat::Obj, ExportFormat::StlBinary, ExportFormat::ThreeMf}) {
        SCOPED_TRACE(std::string(suffixOf(format)));
        const std::string file = write(format, map, true);
        const ReadMesh mesh = format == ExportFormat::Obj         ? readObj(read(file))
                              : format == ExportFormat::StlBinary ? readStlBinary(read(file))
                                                                  : readThreeMf(file);
        const SolidFacts facts = solidFacts(mesh);
        const std::size_t touching = format == ExportFormat::StlBinary ? cornerContacts(map) : 0;
        EXPECT_EQ(facts.undirectedEdgesNotTwice, touching);
        EXPECT_EQ(facts.directedEdgesNotOnce, 2 * touching);
        EXPECT_EQ(facts.degenerateFacets, 0u);
        const double volume = expectedVolume(map);
        EXPECT_NEAR(facts.volume, volume, volume * 1e-5);
        EXPECT_NEAR(facts.topArea, double(validCells(map)) * pitch * pitch, 1e-3);
    }
}

TEST_P(HoledSolids, SizedSurfacesCoverTheValidCellsOnly)
{
    const HeightField &map = GetParam().map;
    const double pitch = kSize / (map.width - 1);
    for (const ExportFormat format : {ExportFormat::Obj, ExportFormat::ThreeMf}) {
        SCOPED_TRACE(std::string(suffixOf(format)));
        const std::string file = write(format, map, false);
        const ReadMesh mesh = format == ExportFormat::Obj ? readObj(read(file)) : readThreeMf(file);
        const SolidFacts facts = solidFacts(mesh);
        EXPECT_EQ(facts.topFacets, 2 * validCells(map));
        EXPECT_EQ(mesh.triangles.size(), 2 * validCells(map));
        EXPECT_NEAR(facts.topArea, double(validCells(map)) * pitch * pitch, 1e-3);
        std::vector<bool> used(mesh.vertices.size());
        for (const auto &t : mesh.triangles)
            for (std::uint32_t v : t)
                used[v] = true;
        EXPECT_EQ(std::count(used.begin(), used.end(), false), 0) << "vertices in no triangle";
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, HoledSolids, testing::ValuesIn(holeMaps()),
                         [](const auto &info) { return info.param.name; });

TEST_F(HoledSolids, OutsideCheckersFindNothingToRepair)
{
    const HeightField map = holeMaps().front().map;
    const std::string stl = write(ExportFormat::StlBinary, map, true);
    const std::string report = path("report.txt");
    if (std::system("command -v admesh >/dev/null 2>&1") == 0) {
        ASSERT_EQ(std::system(("admesh '" + stl + "' >'" + report + "' 2>&1").c_str()), 0);
        const std::string text = read(report);
        for (const char *line : {"Number of parts       :     1", "Degenerate facets     :     0",
                                 "Edges fixed           :     0", "Facets reversed       :     0",
                                 "Backwards edges       :     0"})
            EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    if (std::system("command -v prusa-slicer >/dev/null 2>&1") == 0) {
        ASSERT_EQ(std::system(("prusa-slicer --info '" + stl + "' >'" + report + "' 2>&1").c_str()),
                  0);
        const std::string text = read(report);
        EXPECT_NE(text.find("manifold = yes"), std::string::npos) << text;
    }
}
