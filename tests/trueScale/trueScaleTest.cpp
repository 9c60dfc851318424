// Georeferenced maps at their size on the ground: the written files read
// back by readers of their own (STL, OBJ, PLY, GLB readers of the tests,
// lib3mf, assimp, the Khronos validator), never by the code that wrote them.
#include "tests/trueScale/geoFixtures.h"

#include "tests/meshFormats/gltfValidator.h"
#include "tests/support/meshFileReader.h"
#include "tests/support/packageClients.h"
#include "tests/support/scratchFolder.h"

#include "meshfile/geoOutputs.h"
#include "meshfile/meshFile.h"
#include "solid/modelExport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

namespace {

// lib3mf names a metadata entry by its namespace's URI.
const std::string kTag = "urn:vardelo:georeference:";

std::string exported(const HeightField &map, ExportFormat format, const SolidOptions &solid,
                     const std::string &path, MeshKind kind = MeshKind::Grid)
{
    GridTables tables;
    MeshFileRequest request{format, {}, solid, "dem.tif"};
    request.mesh.kind = kind;
    exportMeshFile(request, map, path, {}, tables);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where sample (c, r) must land: x east, y north from the south-west
// sample, z from the height above the model's lowest.
struct Expected {
    const char *name;
    GeoReference geo;
    SolidOptions solid;
    double pitchX, pitchY; // model units per pixel
    double zPerUnit;       // model units per height unit of the file
    bool fromLowest;       // z = 0 at the lowest sample, not at height 0
};

SolidOptions trueScale(double size = 0, double printScale = 0, double exaggeration = 1)
{
    SolidOptions solid;
    solid.trueScale = true;
    solid.size = size;
    solid.printScale = printScale;
    solid.zExaggeration = exaggeration;
    return solid;
}

const HeightField kMap = geoRelief(7, 5, utm30m());

class Placement : public ScratchFolder, public testing::WithParamInterface<Expected> {};

TEST_P(Placement, EverySampleLandsAtItsGroundPosition)
{
    const Expected &want = GetParam();
    HeightField map = kMap;
    map.geo = want.geo;
    const double lowest = want.fromLowest ? lowestHeight(map) : 0;
    auto check = [&](double x, double y, double z) {
        const double c = x / want.pitchX, r = map.height - 1 - y / want.pitchY;
        const int column = int(std::lround(c)), row = int(std::lround(r));
        ASSERT_NEAR(c, column, 1e-4) << x;
        ASSERT_NEAR(r, row, 1e-4) << y;
        ASSERT_TRUE(column >= 0 && column < map.width && row >= 0 && row < map.height);
        const double h = map.heightAt(column, row);
        EXPECT_NEAR(z, (h - lowest) * want.zPerUnit, 1e-5 * std::fabs(h * want.zPerUnit) + 1e-9)
            << "at " << column << ", " << row;
    };

    // The binary STL streams the grid; the OBJ is built as a mesh.
    const std::vector<FileFacet> facets =
        readStlBinaryFacets(exported(map, ExportFormat::StlBinary, want.solid, path("m.stl")));
    ASSERT_EQ(facets.size(), std::size_t(2 * (map.width - 1) * (map.height - 1)));
    for (const FileFacet &facet : facets)
        for (const FilePoint &p : facet.corners)
            check(p[0], p[1], p[2]);
    const ReadMesh obj = readObj(exported(map, ExportFormat::Obj, want.solid, path("m.obj")));
    ASSERT_EQ(obj.vertices.size(), map.sampleCount());
    for (const FilePoint &p : obj.vertices)
        check(p[0], p[1], p[2]);
    // glTF: metres (mm models are scaled down), height up, rows along +Z.
    const ReadMesh glb =
        readGlb(exported(map, ExportFormat::Glb, want.solid, path("m.glb"), MeshKind::Adaptive));
    const double metres = want.solid.size > 0 || want.solid.printScale > 0 ? 1000 : 1;
    for (const auto &p : glb.vertices)
        check(p[0] * metres, (map.height - 1) * want.pitchY - p[2] * metres, p[1] * metres);
}

GeoReference feetHeights()
{
    GeoReference geo = utm30m();
    geo.heightUnit = "ft";
    geo.heightToMetres = 0.3048;
    return geo;
}

GeoReference oblongPixels()
{
    // 1" pixels at 60 degrees north.
    GeoReference geo = utm30m();
    geo.groundPixelWidth = 15.46;
    geo.groundPixelHeight = 30.92;
    return geo;
}

// 6 columns: the model spans 6 pixels of 30 m, 180 m of ground.
INSTANTIATE_TEST_SUITE_P(
    TrueScale, Placement,
    testing::Values(
        Expected{"Utm30Metres", utm30m(), trueScale(), 30, 30, 1, false},
        Expected{"FeetBecomeMetres", feetHeights(), trueScale(), 30, 30, 0.3048, false},
        Expected{"OblongPixels", oblongPixels(), trueScale(), 15.46, 30.92, 1, false},
        Expected{"ExaggerationDoubles", utm30m(), trueScale(0, 0, 2), 30, 30, 2, false},
        // 90 mm over 180 m: 0.5 mm a metre, the heights too.
        Expected{"SizeKeepsTheProportion", utm30m(), trueScale(90), 15, 15, 0.5, true},
        Expected{"SizeWithExaggeration", utm30m(), trueScale(90, 0, 3), 15, 15, 1.5, true},
        // 1:100000: 1 m is 0.01 mm, a 30 m pixel 0.3 mm.
        Expected{"PrintScale", utm30m(), trueScale(0, 100000), 0.3, 0.3, 0.01, true},
        Expected{"PrintScaleFeet", feetHeights(), trueScale(0, 100000), 0.3, 0.3, 0.003048, true}),
    [](const testing::TestParamInfo<Expected> &info) { return info.param.name; });

// Exaggeration also applies to a map's height units without true scale.
TEST(Exaggeration, ScalesTheHeightUnitsOfAnyMap)
{
    HeightField map = kMap;
    map.geo.reset();
    SolidOptions plain, twice;
    twice.zExaggeration = 2;
    const ModelFrame one = checkedFrame(map, modelRequestOf(plain));
    const ModelFrame two = checkedFrame(map, modelRequestOf(twice));
    EXPECT_EQ(two.z(100), 2 * one.z(100));
    EXPECT_EQ(two.x(3), one.x(3));
}

// A bound in mm holds in the printed model: at 1:100000 a metre is 0.01 mm.
TEST(Exaggeration, AndPrintScaleTurnAnMmBoundIntoMetres)
{
    MeshOptions mesh;
    mesh.maxError = ErrorBound{0.5, false, true};
    EXPECT_NEAR(boundInHeightUnits(kMap, mesh, trueScale(0, 100000)).maxError->value, 50, 1e-9);
    EXPECT_NEAR(boundInHeightUnits(kMap, mesh, trueScale(0, 100000, 2)).maxError->value, 25, 1e-9);
}

class Tags : public ScratchFolder {
protected:
    HeightField map = kMap;
    const std::string wkt = map.geo->crsWkt;
};

// Each format's own metadata holds the georeference, read by outside readers.
TEST_F(Tags, TravelInEveryFormatThatHasMetadata)
{
    for (const SolidOptions &solid : {SolidOptions{}, trueScale(), trueScale(0, 25000)}) {
        SCOPED_TRACE(solid.trueScale ? solid.printScale > 0 ? "print" : "metres" : "pixels");
        const ReadMesh ply = readPly(exported(map, ExportFormat::Ply, solid, path("m.ply")));
        EXPECT_NE(std::find(ply.comments.begin(), ply.comments.end(), "crs " + wkt),
                  ply.comments.end());
        EXPECT_NE(std::find(ply.comments.begin(), ply.comments.end(), "origin 500000 4600000"),
                  ply.comments.end());
        EXPECT_NE(std::find(ply.comments.begin(), ply.comments.end(), "pixel_size 30 30"),
                  ply.comments.end());

        const std::string obj = exported(map, ExportFormat::Obj, solid, path("m.obj"));
        EXPECT_EQ(obj.rfind("# crs " + wkt + "\r\n# origin 500000 4600000\r\n", 0), 0u);
        EXPECT_EQ(readObj(obj).vertices.size(), map.sampleCount());

        exported(map, ExportFormat::Glb, solid, path("m.glb"));
        const ReadMesh glb = readGlb(read(path("m.glb")));
        const auto &tags = glb.document["asset"]["extras"]["georeference"];
        EXPECT_EQ(tags["crs"], wkt);
        EXPECT_EQ(tags["pixel_size"], "30 30");
        EXPECT_EQ(tags["height_unit"], "m");
        const ValidatorVerdict verdict = validateGlbFile(path("m.glb"));
        EXPECT_TRUE(verdict.clean()) << describe(verdict);

        exported(map, ExportFormat::ThreeMf, solid, path("m.3mf"));
        const ReadMesh facts = readThreeMf(path("m.3mf"));
        EXPECT_EQ(facts.metadata.at(kTag + "crs"), wkt);
        EXPECT_EQ(facts.metadata.at(kTag + "origin"), "500000 4600000");
        EXPECT_EQ(facts.metadata.at(kTag + "pixel_size"), "30 30");
        // lib3mf's codes: 1 millimetre, 5 metre.
        EXPECT_EQ(facts.unit, solid.trueScale && !(solid.printScale > 0) ? 5 : 1);
    }
}

// Text that would break a format (line breaks in a comment, markup in XML)
// still reads back as it was given, but for line breaks as spaces.
TEST_F(Tags, KeepAWktWithLineBreaksAndMarkup)
{
    map.geo->crsWkt = "PROJCS[\"a\",\n  UNIT[\"metre\",1]]";
    const std::string flat = "PROJCS[\"a\",   UNIT[\"metre\",1]]";
    exported(map, ExportFormat::ThreeMf, {}, path("m.3mf"));
    EXPECT_EQ(readThreeMf(path("m.3mf")).metadata.at(kTag + "crs"), flat);
    const ReadMesh ply = readPly(exported(map, ExportFormat::Ply, {}, path("m.ply")));
    EXPECT_NE(std::find(ply.comments.begin(), ply.comments.end(), "crs " + flat),
              ply.comments.end());
    EXPECT_EQ(readObj(exported(map, ExportFormat::Obj, {}, path("m.obj"))).vertices.size(),
              map.sampleCount());
    map.geo->crsWkt = "LOCAL_CS[\"a & <b>\"]";
    exported(map, ExportFormat::ThreeMf, {}, path("m.3mf"));
    EXPECT_EQ(packageRefusals(path("m.3mf")), "");
    EXPECT_EQ(readThreeMf(path("m.3mf")).metadata.size(), 4u);
    exported(map, ExportFormat::Glb, {}, path("m.glb"));
    EXPECT_EQ(readGlb(read(path("m.glb"))).document["asset"]["extras"]["georeference"]["crs"],
              map.geo->crsWkt);
    EXPECT_TRUE(validateGlbFile(path("m.glb")).clean());
}

// A map without a georeference gets none of it: its files stay as before.
TEST_F(Tags, StayOutOfOtherMapsFiles)
{
    map.geo.reset();
    EXPECT_EQ(readPly(exported(map, ExportFormat::Ply, {}, path("m.ply"))).comments,
              (std::vector<std::string>{"made by Vardelo " VARDELO_VERSION, "source dem.tif"}));
    EXPECT_FALSE(readGlb(exported(map, ExportFormat::Glb, {}, path("m.glb")))
                     .document["asset"]
                     .contains("extras"));
    EXPECT_EQ(exported(map, ExportFormat::Obj, {}, path("m.obj")).rfind("v ", 0), 0u);
    exported(map, ExportFormat::ThreeMf, {}, path("m.3mf"));
    EXPECT_TRUE(readThreeMf(path("m.3mf")).metadata.empty());
}

TEST_F(Tags, PrjBesideEachStlHoldsTheWkt)
{
    SolidOptions solid = trueScale();
    solid.prj = true;
    exported(map, ExportFormat::StlBinary, solid, path("dem_bin.stl"));
    exported(map, ExportFormat::StlAscii, solid, path("dem.stl"));
    EXPECT_EQ(read(path("dem_bin.prj")), wkt + "\n");
    EXPECT_EQ(read(path("dem.prj")), wkt + "\n");
    exported(map, ExportFormat::Obj, solid, path("dem.obj"));
    EXPECT_EQ(names(), (std::vector<std::string>{"dem.obj", "dem.prj", "dem.stl", "dem_bin.prj",
                                                 "dem_bin.stl"}));
    // An STL named like its own .prj would be lost to it.
    EXPECT_THROW(exported(map, ExportFormat::StlAscii, solid, path("other.prj")),
                 std::invalid_argument);
    EXPECT_EQ(names().size(), 5u);
}

// A hole keeps the ground scale and the tags: the print starts at the
// lowest valid sample, and the valid cells' files still say where they lie.
TEST_F(Tags, TravelWithAMapWithHoles)
{
    map.validity.assign(map.sampleCount(), 1);
    map.real[map.index(2, 2)] = NAN;
    map.validity[map.index(2, 2)] = 0;
    map.real[map.index(0, 0)] = -5000; // no-data as a value that is none
    map.validity[map.index(0, 0)] = 0;
    double low = 1e300, high = -1e300;
    for (int r = 0; r < map.height; ++r)
        for (int c = 0; c < map.width; ++c)
            if (map.valid(c, r))
                low = std::min(low, map.heightAt(c, r)), high = std::max(high, map.heightAt(c, r));
    SolidOptions print = trueScale(0, 100000);
    print.solid = true;
    const ReadMesh stl =
        readStlBinary(exported(map, ExportFormat::StlBinary, print, path("m_bin.stl")));
    float top = -1e30f, bottom = 1e30f;
    for (const FilePoint &p : stl.vertices)
        top = std::max(top, p[2]), bottom = std::min(bottom, p[2]);
    EXPECT_NEAR(top, (high - low) * 0.01, 1e-5);
    EXPECT_NEAR(bottom, -2, 1e-5); // the base below the lowest valid ground
    const ReadMesh ply = readPly(exported(map, ExportFormat::Ply, {}, path("m.ply")));
    EXPECT_NE(std::find(ply.comments.begin(), ply.comments.end(), "crs " + wkt),
              ply.comments.end());
    EXPECT_EQ(readObj(exported(map, ExportFormat::Obj, trueScale(), path("m.obj"))).vertices.size(),
              map.sampleCount() - 2); // no vertex where there is no height
}

struct Refusal {
    const char *name;
    SolidOptions solid;
    bool georeferenced;
    const char *message; // a part of it
    std::vector<ExportFormat> formats = {ExportFormat::StlBinary, ExportFormat::ThreeMf,
                                         ExportFormat::Glb, ExportFormat::Obj};
};

class Refused : public ScratchFolder, public testing::WithParamInterface<Refusal> {};

TEST_P(Refused, WritesNothing)
{
    const Refusal &refusal = GetParam();
    HeightField map = kMap;
    if (!refusal.georeferenced)
        map.geo.reset();
    for (const ExportFormat format : refusal.formats) {
        try {
            exported(map, format, refusal.solid, path("m"));
            ADD_FAILURE() << "written";
        } catch (const std::invalid_argument &error) {
            EXPECT_NE(std::string(error.what()).find(refusal.message), std::string::npos)
                << error.what();
        }
        EXPECT_TRUE(names().empty());
    }
}

SolidOptions withPrj(SolidOptions solid)
{
    solid.prj = true;
    return solid;
}

SolidOptions withHeight(SolidOptions solid)
{
    solid.height = 10;
    return solid;
}

INSTANTIATE_TEST_SUITE_P(
    Options, Refused,
    testing::Values(
        Refusal{"TrueScaleWithoutGeoreference", trueScale(), false, "no georeference"},
        Refusal{"PrjWithoutGeoreference",
                withPrj({}),
                false,
                "no georeference",
                {ExportFormat::StlBinary, ExportFormat::StlAscii}},
        Refusal{"PrintScaleWithSize", trueScale(100, 1000), true, "both set the model's scale"},
        Refusal{"ExaggerationWithHeight", withHeight(trueScale(0, 0, 2)), true,
                "both set the height scale"},
        Refusal{"PrintScaleOfAWholePlanetInMetres", trueScale(0, 1e-40), true,
                "wider than the largest float"},
        Refusal{"ExaggerationPastFloat", trueScale(0, 0, 1e38), true, "beyond the float"}),
    [](const testing::TestParamInfo<Refusal> &info) { return info.param.name; });

TEST(DoneLine, GivesTheGroundAndTheModelsSize)
{
    // 1001 x 667 pixels of 30 m span 30.0 km x 19.98 km between the outer
    // samples; heights 100 to 600 m.
    HeightField map = geoRelief(1001, 667, utm30m(), 100, 600);
    EXPECT_EQ(groundSummary(map, {}), " (ground 30.0 km × 20.0 km)");
    EXPECT_EQ(groundSummary(map, trueScale()),
              " (ground 30.0 km × 20.0 km, model 30,000.0 × 19,980.0 × 500.0 m)");
    SolidOptions print = trueScale(0, 100000, 2);
    print.solid = true;
    // 300 x 199.8 mm; 500 m x 2 is 10 mm of relief on a 2 mm base.
    EXPECT_EQ(groundSummary(map, print),
              " (ground 30.0 km × 20.0 km, model 300.0 × 199.8 × 12.0 mm)");
    map.geo.reset();
    EXPECT_EQ(groundSummary(map, {}), "");
}

TEST(PixelUnitsNote, NamesThePixelSizeAndTheOption)
{
    HeightField map = kMap;
    EXPECT_EQ(pixelUnitsNote(map, {}),
              "its pixels are 30.0 m × 30.0 m on the ground, but the model is in pixel units "
              "(heights in m); --true-scale writes it in metres");
    EXPECT_EQ(pixelUnitsNote(map, trueScale()), "");
    map.geo.reset();
    EXPECT_EQ(pixelUnitsNote(map, {}), "");
}

} // namespace
