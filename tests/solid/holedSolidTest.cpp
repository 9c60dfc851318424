// Closed solids over adaptive tops with holes, written and read back by the
// tests' own readers: walls along every outline edge (outer and holes'),
// the bottom closed, outward, the volume the top's prisms, and the top's
// area the valid cells' (counted from the map, not from the mesh).
#include "meshfile/meshFile.h"
#include "solid/modelExport.h"
#include "tests/adaptive/testMaps.h"
#include "tests/support/meshFileReader.h"
#include "tests/support/scratchFolder.h"
#include "tests/support/solidFacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

std::size_t validCells(const HeightField &f)
{
    std::size_t cells = 0;
    for (int r = 0; r + 1 < f.height; ++r)
        for (int c = 0; c + 1 < f.width; ++c)
            cells += f.cellValid(c, r);
    return cells;
}

// Samples where two valid cells meet at a corner alone: the solid's edge
// down from there is shared by four facets, as the top's two fans share
// the sample.
std::size_t pinches(const HeightField &f)
{
    auto cell = [&](int c, int r) {
        return c >= 0 && r >= 0 && c + 1 < f.width && r + 1 < f.height && f.cellValid(c, r);
    };
    std::size_t count = 0;
    for (int r = 1; r + 1 < f.height; ++r)
        for (int c = 1; c + 1 < f.width; ++c) {
            const bool a = cell(c - 1, r - 1), b = cell(c, r - 1), d = cell(c - 1, r),
                       e = cell(c, r);
            count += (a && e && !b && !d) || (b && d && !a && !e);
        }
    return count;
}

using HoledCase = std::tuple<const char *, const char *, bool>;

class HoledSolid : public ScratchFolder, public testing::WithParamInterface<HoledCase> {};

TEST_P(HoledSolid, IsClosedOutwardWithWallsAroundEveryHole)
{
    const auto &[pattern, format, northUp] = GetParam();
    const HeightField field = withHoles(makeTestMap("noisy", 150, 140), pattern);
    const AdaptiveOptions adaptive{1.0, 2, {}};
    ModelRequest request;
    request.size = {120, 15, 2, northUp};
    request.solid = true;
    request.adaptive = &adaptive;
    const std::string path = this->path("model");
    const bool threeMf = std::string(format) == "3mf";
    writeModelFile(threeMf ? ModelFormat::ThreeMf : ModelFormat::StlBinary, field, request, path);
    const ReadMesh mesh = threeMf ? readThreeMf(path) : readStlBinary(read(path));
    const SolidFacts facts = solidFacts(mesh);

    const std::size_t pinched = pinches(field);
    EXPECT_EQ(facts.undirectedEdgesNotTwice, pinched);
    EXPECT_EQ(facts.directedEdgesNotOnce, 2 * pinched);
    EXPECT_EQ(facts.degenerateFacets, 0u);
    EXPECT_EQ(facts.duplicateVertices, 0u);
    EXPECT_GT(facts.volume, 0);
    EXPECT_NEAR(facts.volume, facts.prismSum, 1e-9 * facts.volume + 1e-6);
    const double pitch = 120.0 / (field.width - 1);
    const double area = double(validCells(field)) * pitch * pitch;
    // Float corners round the facets' areas, far less than a cell's.
    EXPECT_NEAR(facts.topArea, area, 0.01 * pitch * pitch);
    EXPECT_NEAR(facts.low[2], -2, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Patterns, HoledSolid,
                         testing::Combine(testing::Values("blobs", "border", "single", "diagonal",
                                                          "tiny", "lastCell"),
                                          testing::Values("stl-binary", "3mf"), testing::Bool()),
                         [](const auto &info) {
                             std::string name = std::string(std::get<0>(info.param)) + "_" +
                                                std::get<1>(info.param) +
                                                (std::get<2>(info.param) ? "_northUp" : "");
                             for (char &c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// The export of one file: the Done line's count is the file's facets, and
// a map with no valid cell is refused with no file left.
TEST_F(ScratchFolder, AnAdaptiveSolidWithHolesIsExportedAndAMapWithoutCellsRefused)
{
    MeshFileRequest request;
    request.format = ExportFormat::StlBinary;
    request.mesh.kind = MeshKind::Adaptive;
    request.solid.solid = true;
    request.solid.size = 80;
    GridTables tables;
    const std::string file = path("holed_bin.stl");
    const std::string summary = exportMeshFile(
        request, withHoles(makeTestMap("noisy", 150, 140), "blobs"), file, {}, tables);
    const ReadMesh mesh = readStlBinary(read(file));
    std::string count = std::to_string(mesh.triangles.size());
    for (std::size_t at = count.size(); at > 3; at -= 3)
        count.insert(at - 3, ",");
    EXPECT_EQ(summary.rfind(" (" + count + " triangles", 0), 0u) << summary;

    const std::string none = path("none_bin.stl");
    EXPECT_THROW(
        exportMeshFile(request, withHoles(makeTestMap("noisy", 30, 20), "all"), none, {}, tables),
        std::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(none));
}

// A no-data value far below the ground is no height: the bottom stays a
// base below the lowest sample that has one.
TEST(HoledSolidBottom, IgnoresTheValuesOfSamplesWithoutAHeight)
{
    HeightField field = withHoles(makeTestMap("float", 80, 70), "blobs");
    double lowest = INFINITY;
    for (std::size_t i = 0; i < field.sampleCount(); ++i) {
        if (!field.validity[i])
            field.real[i] = -32767;
        else
            lowest = std::min(lowest, double(field.real[i]));
    }
    const AdaptiveOptions adaptive{1.0, 2, {}};
    ModelRequest request;
    request.size.base = 2;
    request.solid = true;
    request.adaptive = &adaptive;
    const TriangleMesh model = buildModel(field, request);
    float low = INFINITY;
    for (const MeshVertex &v : model.vertices)
        low = std::min(low, v.z);
    EXPECT_NEAR(low, std::min(lowest, 0.0) - 2, 1e-4);
}

} // namespace
