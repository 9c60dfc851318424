// The true-scale options on the command line: what they refuse, with
// nothing written, and the exaggeration of a map without a georeference.
#include "cliFixture.h"
#include "tests/support/meshFileReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One command line that must be refused. The name becomes the test's suffix, so it keeps to
// letters and digits, as GoogleTest asks.
struct Refusal {
    const char *name;
    const char *arguments;
    const char *message; // a part of standard error
};

class TrueScaleRefused : public Cli, public testing::WithParamInterface<Refusal> {};

// The map itself is valid, so the refusal comes from the options or from the map's lack of a
// georeference. Exit code 2 tells these refusals from a failed write, which exits with 1. The
// message is matched as a part of standard error, while standard output has to be empty, so no
// Done line may precede the refusal.
TEST_P(TrueScaleRefused, ExitsWithTwoAndWritesNothing)
{
    writePgm("map.pgm", 3, 2, {0, 10, 20, 30, 40, 50});
    const Outcome outcome = run(std::string(GetParam().arguments) + " map.pgm");
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find(GetParam().message), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    // The map is the one file left in the folder, which rules out a model, a .prj and a leftover
    // temporary file alike.
    EXPECT_EQ(names(), std::vector<std::string>{"map.pgm"});
}

INSTANTIATE_TEST_SUITE_P(
    Options, TrueScaleRefused,
    testing::Values(
        Refusal{"TrueScaleWithoutGeoreference", "--true-scale --format glb --format stl",
                "Cannot make a model of \"map.pgm\": true scale needs a georeferenced map"},
        Refusal{"PrjWithoutGeoreference", "--prj --format stl",
                "Cannot make a model of \"map.pgm\": a .prj needs a georeferenced map"},
        Refusal{"PrintScaleWithoutTrueScale", "--print-scale 1:1000",
                "--print-scale needs --true-scale"},
        Refusal{"PrintScaleAndSize", "--true-scale --print-scale 1:1000 --size 10",
                "--print-scale and --size both set the model's scale"},
        Refusal{"ExaggerationAndHeight", "--z-exaggeration 2 --height 5",
                "--z-exaggeration and --height both set the height scale"},
        Refusal{"PrintScaleWithoutOne", "--true-scale --print-scale 100000",
                "--print-scale needs 1:N, such as 1:100000, not \"100000\""},
        Refusal{"PrintScaleOfZero", "--true-scale --print-scale 1:0",
                "--print-scale needs an N above 0"},
        Refusal{"ExaggerationOfZero", "--z-exaggeration 0", "--z-exaggeration must be above 0"},
        Refusal{"ExaggerationNotANumber", "--z-exaggeration=x", "--z-exaggeration needs a number"},
        Refusal{"ErrorInMmWithoutAScale", "--max-error 0.1mm",
                "an error bound in mm needs --size or --print-scale"}),
    [](const testing::TestParamInfo<Refusal> &info) { return info.param.name; });

class TrueScaleCli : public Cli {};

// Without a georeference an exaggeration multiplies the height units; the
// model, in real units, is north-up.
TEST_F(TrueScaleCli, ExaggerationMultipliesAPlainMapsHeights)
{
    writePgm("map.pgm", 3, 2, {0, 10, 20, 30, 40, 50});
    const Outcome outcome = run("--z-exaggeration 2.5 map.pgm");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "Done...Save OBJ in map.obj\n");
    const ReadMesh mesh = readObj(read(path("map.obj")));
    ASSERT_EQ(mesh.vertices.size(), 6u);
    for (const FilePoint &p : mesh.vertices) {
        // The file's y axis points north while the map's rows run from the top, so y = 1 is row 0.
        // The vertex at x = 2, y = 0 is thus column 2 of row 1, sample 5 with height 50, and its z
        // must be 2.5 * 50 = 125.
        const int column = int(p[0]), row = 1 - int(p[1]);
        EXPECT_FLOAT_EQ(p[2], 2.5f * float(10 * (row * 3 + column)));
    }
}

TEST_F(TrueScaleCli, PrjWithoutAnStlIsANote)
{
    // No format is given, so the run writes the default OBJ. The unused --prj is reported on
    // standard error yet leaves the exit code at 0, and no .prj appears beside the model.
    writePgm("map.pgm", 2, 2, {0, 10, 20, 30});
    const Outcome outcome = run("--prj map.pgm");
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "vardelo-export: note: --prj writes a .prj beside STL files only, and "
                           "no STL format is asked for\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"map.obj", "map.pgm"}));
}

} // namespace
