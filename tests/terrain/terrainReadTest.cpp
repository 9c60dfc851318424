// Geodata read into the height field: the ground size of a pixel against
// GDAL's reprojection, samples and no-data against GDAL's and numpy's
// reading, encoded elevation tiles against the heights they were made
// from, and cropping and area-averaged downsampling against numpy.
#include "heightfield/areaResample.h"
#include "heightfield/depthMapReader.h"
#include "heightfield/mapWindow.h"
#include "tests/terrain/terrainFixtures.h"

#include <cmath>
#include <cstring>

namespace {

// The sizes makeFixtures.py worked out, from its JSON of name: [x, y].
std::pair<double, double> groundSizeOf(const std::string &name)
{
    std::ifstream in(fixture("scale.json"));
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // The file is searched as text, not parsed as JSON, so name, colon, blank and bracket must
    // stand exactly like this.
    const std::string key = "\"" + name + "\": [";
    const std::size_t at = text.find(key);
    EXPECT_NE(at, std::string::npos) << name;
    // EXPECT_NE records the failure but carries on, and ASSERT_NE cannot be used in a function
    // that returns a value, so the missing key needs its own exit.
    if (at == std::string::npos)
        return {0, 0};
    char *end = nullptr;
    const double x = std::strtod(text.c_str() + at + key.size(), &end);
    // end points at the comma after the first number; one step past it, strtod skips the blank and
    // reads the second.
    return {x, std::strtod(end + 1, nullptr)};
}

// tolerance is multiplied by the expected size: 1e-3 on a pixel 15.5 m wide allows about 0.016 m.
struct ScaleCase {
    const char *file;
    double tolerance; // relative
    const char *heightUnit;
    bool geographic;
};
// Names a case by its file in test output.
void PrintTo(const ScaleCase &c, std::ostream *out) { *out << c.file; }

class GroundScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(GroundScale, PixelSizeOnTheGroundInMetres)
{
    const ScaleCase &c = GetParam();
    const HeightField map = readDepthMap(fixture(c.file));
    // Ends the test here if there is no georeference, since every line below reads through geo.
    ASSERT_TRUE(map.geo.has_value());
    const auto [x, y] = groundSizeOf(c.file);
    EXPECT_NEAR(map.geo->groundPixelWidth, x, x * c.tolerance);
    EXPECT_NEAR(map.geo->groundPixelHeight, y, y * c.tolerance);
    EXPECT_EQ(map.geo->heightUnit, c.heightUnit);
    EXPECT_EQ(map.geo->geographic, c.geographic);
    EXPECT_FALSE(map.geo->crsWkt.empty());
    EXPECT_FALSE(map.geo->crsName.empty());
}

// The projected maps must agree to within rounding, while the one in degrees gets the wider
// tolerance.
INSTANTIATE_TEST_SUITE_P(
    Maps, GroundScale,
    testing::Values(ScaleCase{"utm.tif", 1e-12, "m", false},
                    ScaleCase{"oblong.tif", 1e-12, "m", false},
                    ScaleCase{"feet.tif", 1e-12, "ft", false},
                    ScaleCase{"usfeet.tif", 1e-12, "US ft", false},
                    // A 1 degree tile at 60 N with 1" pixels, about 15.5 x 30.9 m.
                    ScaleCase{"geographic.tif", 1e-3, "m", true}));

TEST(GroundScale, KnowsWhereTheMapLies)
{
    const HeightField map = readDepthMap(fixture("oblong.tif"));
    ASSERT_TRUE(map.geo);
    // These are whole numbers that a double holds exactly, so equality is fair. The unequal sides,
    // 20 and 40, would reveal swapped axes.
    EXPECT_EQ(map.geo->originX, 500000);
    EXPECT_EQ(map.geo->originY, 6650000);
    EXPECT_EQ(map.geo->pixelWidth, 20);
    EXPECT_EQ(map.geo->pixelHeight, 40);
    EXPECT_NE(map.geo->crsName.find("UTM zone 33N"), std::string::npos) << map.geo->crsName;
}

// expectation is the stem of two files, one with heights and one with a validity byte per sample.
// tolerance is absolute, in the map's height unit.
struct SampleCase {
    const char *file;
    const char *expectation; // its .f32 and .valid
    ReadRequest request;
    double tolerance;
};
void PrintTo(const SampleCase &c, std::ostream *out) { *out << c.expectation; }

void expectSamples(const HeightField &map, const std::string &expectation, double tolerance)
{
    // expected returns an empty vector for a file it cannot open, so a missing expectation fails
    // the size checks below.
    const auto heights = expected<float>(expectation + ".f32");
    const auto valid = expected<std::uint8_t>(expectation + ".valid");
    ASSERT_EQ(heights.size(), map.sampleCount());
    ASSERT_EQ(valid.size(), map.sampleCount());
    // hasHoles must agree with the data: true exactly when at least one validity byte is 0.
    EXPECT_EQ(map.hasHoles(), std::count(valid.begin(), valid.end(), 0) > 0);
    // Mismatches are counted and the first one remembered, so a bad map gives one message and not
    // one per sample.
    std::size_t wrong = 0, first = map.sampleCount();
    for (int r = 0; r < map.height; ++r)
        for (int c = 0; c < map.width; ++c) {
            const std::size_t i = map.index(c, r);
            // Validity must match everywhere, but heights are compared just where one is expected.
            // A tolerance of 0 asks for the exact float, and a NaN read in place of a height fails
            // the comparison.
            const bool ok = map.valid(c, r) == (valid[i] != 0) &&
                            (!valid[i] || std::abs(map.heightAt(c, r) - heights[i]) <= tolerance);
            if (!ok && wrong++ == 0)
                first = i;
        }
    EXPECT_EQ(wrong, 0u) << "first at sample " << first;
}

class Samples : public testing::TestWithParam<SampleCase> {};

TEST_P(Samples, ReadAsGdalAndNumpyReadThem)
{
    const SampleCase &c = GetParam();
    const HeightField map = readDepthMap(fixture(c.file), c.request);
    // Whatever sample type the file stores, the field must come back as 32-bit float.
    EXPECT_EQ(map.depth, SampleDepth::F32);
    expectSamples(map, c.expectation, c.tolerance);
}

// Builds a request that differs from the default in its decoding alone, so it can stand inline in
// the case list.
ReadRequest decoding(ElevationEncoding encoding)
{
    ReadRequest request;
    request.decode = encoding;
    return request;
}

// Encoded tiles are allowed half a step plus 1e-3 for float rounding: 0.05 + 0.001 = 0.051 m for
// steps of 0.1 m, and 0.5 / 256 + 0.001, about 0.003 m, for steps of 1/256 m.
INSTANTIATE_TEST_SUITE_P(
    Maps, Samples,
    testing::Values(
        // Deflate tiles, int16 to float: the value is the height.
        SampleCase{"utm.tif", "utm.tif", {}, 0}, SampleCase{"utm.vrt", "utm.vrt", {}, 0},
        SampleCase{"utm.cog.tif", "utm.cog.tif", {}, 0},
        SampleCase{"utm.big.tif", "utm.big.tif", {}, 0}, SampleCase{"utm.img", "utm.img", {}, 0},
        SampleCase{"utm.gpkg", "utm.gpkg", {}, 0}, SampleCase{"utm.nc", "utm.nc", {}, 0},
        // SRTM voids of -32768, the band's no-data.
        SampleCase{"N60E010.hgt", "N60E010.hgt", {}, 0},
        SampleCase{"grid.asc", "grid.asc", {}, 1e-4},
        // NaN, infinity and the declared no-data -3.4e38.
        SampleCase{"float.tif", "float.tif", {}, 0},
        // A mask band beside unsigned 16-bit samples.
        SampleCase{"masked.tif", "masked.tif", {}, 0},
        SampleCase{"uint32.tif", "uint32.tif", {}, 0},
        // Tiles encoded from known heights: to 0.1 m and to 1/256 m.
        SampleCase{"terrain-rgb.png", "terrain-rgb.png", decoding(ElevationEncoding::TerrainRgb),
                   0.05 + 1e-3},
        SampleCase{"terrarium.png", "terrarium.png", decoding(ElevationEncoding::Terrarium),
                   0.5 / 256 + 1e-3}));

TEST(Samples, DeclaredNoDataMarksThatValue)
{
    ReadRequest request;
    const HeightField plain = readDepthMap(fixture("utm.tif"));
    // Takes a height that surely occurs, the one at column 3, row 4, so the second read must have
    // at least one hole.
    request.noData = plain.heightAt(3, 4);
    const HeightField map = readDepthMap(fixture("utm.tif"), request);
    ASSERT_TRUE(map.hasHoles());
    // Every sample of that height must become a hole, not just the one it was taken from, and all
    // others must stay valid.
    for (int r = 0; r < map.height; ++r)
        for (int c = 0; c < map.width; ++c)
            EXPECT_EQ(map.valid(c, r), plain.heightAt(c, r) != *request.noData);
}

// note is a part of the expected text, so the rest of the message may change.
struct NoteCase {
    const char *file;
    const char *note; // "" for none
};
void PrintTo(const NoteCase &c, std::ostream *out) { *out << c.file; }

class ColourNote : public testing::TestWithParam<NoteCase> {};

TEST_P(ColourNote, NamesTheLikelyDecoding)
{
    std::vector<std::string> notes;
    ReadRequest request;
    // The callback fills a local vector by reference; the vector is declared before the request
    // and so outlives it.
    request.note = [&](const std::string &text) { notes.push_back(text); };
    readDepthMap(fixture(GetParam().file), request);
    // Covers the cases that expect silence. notes[0] is read only if the check fails, when there
    // is a note to show.
    if (*GetParam().note == 0) {
        EXPECT_TRUE(notes.empty()) << notes[0];
        return;
    }
    // One read must give exactly one note; the assertion also keeps the index below in range.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(GetParam().note), std::string::npos) << notes[0];
}

// The JPEG case expects a general remark without a decoding option, and the two grey pictures
// stored as RGB expect no note.
INSTANTIATE_TEST_SUITE_P(Tiles, ColourNote,
                         testing::Values(NoteCase{"terrain-rgb.png", "--decode terrain-rgb"},
                                         NoteCase{"terrarium.png", "--decode terrarium"},
                                         NoteCase{"terrain-rgb.bmp", "--decode terrain-rgb"},
                                         NoteCase{"terrain-rgb.jpg", "colour picture read as grey"},
                                         NoteCase{"grey-rgb.png", ""},
                                         NoteCase{"grey-rgb.bmp", ""}));

TEST(Refused, RotatedTransformAndMissingBand)
{
    // Returns the exception's text, or "no error" when the read succeeds. That holds neither
    // expected phrase, so a read that wrongly succeeds fails the checks too.
    const auto errorOf = [](const std::string &file, int band) {
        ReadRequest request;
        request.band = band;
        try {
            readDepthMap(fixture(file), request);
        } catch (const std::exception &error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_NE(errorOf("rotated.tif", 0).find("rotated or sheared"), std::string::npos);
    // The map has one band, so 2 is the lowest number past its end.
    EXPECT_NE(errorOf("utm.tif", 2).find("band 2 was asked for; it has 1 band"), std::string::npos);
}

TEST(Crop, WindowAndBoundsTakeThoseSamplesAndMoveTheOrigin)
{
    const HeightField map = readDepthMap(fixture("holes.tif"));
    // Column 3, row 2, then 9 columns and 6 rows: columns 3 to 11 and rows 2 to 7 of the map.
    const PixelWindow window{3, 2, 9, 6};
    const HeightField part = cropped(map, window);
    ASSERT_EQ(part.width, 9);
    ASSERT_EQ(part.height, 6);
    for (int r = 0; r < part.height; ++r)
        for (int c = 0; c < part.width; ++c) {
            // Sample (0, 0) of the part is (3, 2) of the map, holes included. Heights are compared
            // only where there is one.
            EXPECT_EQ(part.valid(c, r), map.valid(c + 3, r + 2));
            if (part.valid(c, r)) {
                EXPECT_EQ(part.heightAt(c, r), map.heightAt(c + 3, r + 2));
            }
        }
    // Pixels are 4 units wide, so three columns move the origin from 1000 to 1012. Rows run
    // downwards, so two of them lower y from 2000 to 1992.
    EXPECT_EQ(part.geo->originX, 1000 + 3 * 4);
    EXPECT_EQ(part.geo->originY, 2000 - 2 * 4);
    // The same pixels by coordinates, edges inside them.
    const PixelWindow byBounds =
        windowOfBounds(map, {1000 + 3 * 4 + 1, 2000 - 8 * 4 + 1, 1000 + 12 * 4 - 1, 2000 - 2 * 4});
    // The bounds are x 1013 to 1047 and y 1969 to 1992. In pixels from the origin that is columns
    // 3.25 to 11.75 and rows 2 to 7.75, widened outwards to 3 to 12 and 2 to 8, hence 9 x 6.
    EXPECT_EQ(byBounds.column, 3);
    EXPECT_EQ(byBounds.row, 2);
    EXPECT_EQ(byBounds.width, 9);
    EXPECT_EQ(byBounds.height, 6);
    // Columns 10 to 17 would need a width of 18, and the map has 17: a window is refused, not
    // trimmed.
    EXPECT_THROW(cropped(map, {10, 0, 8, 2}), std::invalid_argument);
    // The map starts at x 1000 and y 2000 and covers 68 x 52 units, so these bounds do not touch
    // it.
    EXPECT_THROW(windowOfBounds(map, {0, 0, 10, 10}), std::invalid_argument);
}

class Downsample : public testing::TestWithParam<double> {};

TEST_P(Downsample, AreaMeansSkipSamplesWithoutHeight)
{
    const double factor = GetParam();
    const HeightField map = readDepthMap(fixture("holes.tif"));
    const HeightField small = downsampled(map, factor);
    char name[32];
    std::snprintf(name, sizeof name, "holes.tif@%g", factor);
    // An assertion that fails in there leaves that function alone, so the pixel sizes below are
    // still checked.
    expectSamples(small, name, 1e-4);
    // The ground covered stays 4 * 17 = 68 units wide, and 17 divides evenly by neither factor.
    // The new pixel is therefore the extent over the actual column count, not 4 times the factor.
    EXPECT_DOUBLE_EQ(small.geo->pixelWidth, 4.0 * 17 / small.width);
    EXPECT_DOUBLE_EQ(small.geo->groundPixelHeight, 4.0 * 13 / small.height);
}

// A factor of 3 puts the edges of target pixels on source pixel edges, while 2.5 cuts through
// source pixels and so also tests partial weights.
INSTANTIATE_TEST_SUITE_P(Factors, Downsample, testing::Values(3.0, 2.5));

} // namespace
