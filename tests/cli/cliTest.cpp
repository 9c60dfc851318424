/*
 * Runs the export program through a shell on small pictures written to a scratch folder, then
 * checks its exit code, its two output streams and the files it leaves. Exit code 0 stands for
 * success, 1 for an input or output that failed while the rest was still done, and 2 for a command
 * or model refused before anything was written. The fixture's run() deletes its own capture files,
 * so a listing with names() afterwards shows the inputs and what the program left, temporaries
 * included. Binary results are read at fixed byte offsets, and the parameter tables hold one row
 * per bad command, bad input, extreme value or awkward name.
 */
#include "cliFixture.h"
#include "tests/support/packageClients.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Ends each line with CR LF, the last one too, as the expected OBJ text needs.
std::string crlf(std::initializer_list<const char *> lines)
{
    std::string text;
    for (const char *line : lines)
        text.append(line).append("\r\n");
    return text;
}

// The OBJ of a 2 by 2 map with greys 10, 20, 30, 40: x is the column, y the row and z the grey.
// Face indices count from 1, and both triangles run counter-clockwise seen from above, sharing the
// diagonal from 2 to 3.
const std::string kObj2x2 =
    crlf({"v 0 0 10", "v 1 0 20", "v 0 1 30", "v 1 1 40", "f 1 2 3", "f 2 4 3"});

} // namespace

TEST_F(Cli, WritesAnObjBesideTheInputByDefault)
{
    writePgm("relief.pgm", 2, 2, {10, 20, 30, 40});
    const Outcome r = run("relief.pgm");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Done...Save OBJ in relief.obj\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read(path("relief.obj")), kObj2x2);
}

TEST_F(Cli, SeveralFormatsGiveSeveralFilesInTheOrderGiven)
{
    writePgm("relief.pgm", 2, 2, {10, 20, 30, 40});
    const std::string input = path("relief.pgm");
    // Mixes the two spellings of an option's value and gives the input as an absolute path, so the
    // messages below must carry absolute paths too. A relative input gives relative ones.
    const Outcome r = run("--format stl-binary --format stl --format=obj '" + input + "'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Done...Save STL (Binary) in " + path("relief_bin.stl") +
                         "\nDone...Save STL (ASCII) in " + path("relief.stl") +
                         "\nDone...Save OBJ in " + path("relief.obj") + "\n");
    EXPECT_EQ(read(path("relief.obj")), kObj2x2);
    // A binary STL has an 84-byte head, the triangle count included, and 50 bytes per triangle: 84
    // + 2 * 50.
    EXPECT_EQ(read(path("relief_bin.stl")).size(), 184u);
    const std::string ascii = read(path("relief.stl"));
    EXPECT_EQ(ascii.substr(0, ascii.find('\r')), "solid " + path("relief.stl"));
    EXPECT_EQ(std::count(ascii.begin(), ascii.end(), '\n'), 18);
}

// PLY keeps the grid's axes and GLB puts the height up; both colour each
// vertex with its grey.
TEST_F(Cli, WritesPlyAndGlbWithTheGreyOfEachHeight)
{
    writePgm("relief.pgm", 2, 2, {10, 20, 30, 40});
    const Outcome r = run("--format ply --format glb relief.pgm");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Done...Save PLY in relief.ply\nDone...Save GLB in relief.glb\n");
    const std::string ply = read(path("relief.ply"));
    const std::size_t body = ply.find("end_header\n") + 11;
    // If the header's end is not found, adding 11 to npos wraps round to 10, so the failure value
    // to compare with is npos + 11 and not npos.
    ASSERT_NE(body, std::string::npos + 11);
    EXPECT_NE(ply.find("element vertex 4\n"), std::string::npos);
    EXPECT_NE(ply.find("element face 2\n"), std::string::npos);
    // A vertex takes 15 bytes, three floats and three colour bytes. A face takes 13, a count byte
    // and three 32-bit indices.
    ASSERT_EQ(ply.size(), body + 4 * 15 + 2 * 13);
    float last[3];
    // Copies the fourth vertex, at index 3. The bytes have no float alignment in the string, so
    // they are copied instead of read through a cast pointer.
    std::memcpy(last, ply.data() + body + 3 * 15, 12);
    EXPECT_EQ(std::vector<float>(last, last + 3), (std::vector<float>{1, 1, 40}));
    EXPECT_EQ(ply.substr(body + 3 * 15 + 12, 3), std::string(3, char(40)));

    const std::string glb = read(path("relief.glb"));
    ASSERT_EQ(glb.substr(0, 4), "glTF");
    std::uint32_t jsonLength = 0;
    // A GLB starts with a 12-byte header. The JSON chunk follows with its length at byte 12, its
    // type at 16 and its text from 20.
    std::memcpy(&jsonLength, glb.data() + 12, 4);
    const auto doc = nlohmann::json::parse(glb.substr(20, jsonLength));
    EXPECT_EQ(doc["accessors"][0]["max"], nlohmann::json::parse("[1, 40, 1]"));
    float position[3];
    // Past the JSON come the 8 bytes of the binary chunk's own header, then vertices 28 bytes
    // apart. The fourth reads (1, 40, 1): the height has moved to y and the row to z.
    std::memcpy(position, glb.data() + 20 + jsonLength + 8 + 3 * 28, 12);
    EXPECT_EQ(std::vector<float>(position, position + 3), (std::vector<float>{1, 40, 1}));
}

// A model sized in millimetres goes into the GLB in metres; a closed solid
// as PLY keeps its millimetres, and its top vertices the grey of their height.
TEST_F(Cli, SizedAndClosedModelsAsGlbAndPly)
{
    writePgm("relief.pgm", 2, 2, {10, 20, 30, 40});
    Outcome r = run("--format glb --size 10 relief.pgm");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string glb = read(path("relief.glb"));
    std::uint32_t jsonLength = 0;
    // A file too short for the header would make the copy below read past its end.
    ASSERT_GT(glb.size(), 20u);
    std::memcpy(&jsonLength, glb.data() + 12, 4);
    const auto max = nlohmann::json::parse(glb.substr(20, jsonLength))["accessors"][0]["max"];
    // 10 mm wide, heights scaled by the 10 mm pitch: 40 gives 400 mm.
    EXPECT_NEAR(max[0].get<double>(), 0.01, 1e-9);
    EXPECT_NEAR(max[1].get<double>(), 0.4, 1e-7);
    EXPECT_NEAR(max[2].get<double>(), 0.01, 1e-9);

    r = run("--format ply --solid relief.pgm");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string ply = read(path("relief.ply"));
    EXPECT_EQ(ply.find("element vertex 4\n"), std::string::npos); // walls and base added
    const std::size_t body = ply.find("end_header\n") + 11;
    ASSERT_GT(ply.size(), body + 4 * 15);
    for (int i = 0; i < 4; ++i) { // the top first, its heights as they are
        float z;
        // The height is the third float of a 15-byte vertex, at offset 8, and the first colour
        // byte follows at offset 12. For i = 2 these are 30.0 and 30.
        std::memcpy(&z, ply.data() + body + 15 * i + 8, 4);
        EXPECT_EQ(z, 10.0f * float(i + 1));
        EXPECT_EQ(ply[body + 15 * i + 12], char(10 * (i + 1)));
    }
}

// The height is the red channel of a colour picture; TGA comes through an
// image plug-in, so this also shows plug-ins load in the command.
TEST_F(Cli, ReadsTheRedChannelAndInvertsOnRequest)
{
    // The length is given because the text holds zero bytes; without it the string would end at
    // the first one. The same goes for the closing part further down.
    std::string tga("\0\0\2\0\0\0\0\0\0\0\0\0\2\0\2\0\x18\x20", 18);
    for (int red : {10, 20, 30, 40})
        tga += {char(7), char(99), char(red)}; // blue, green, red
    tga += std::string(8, '\0') + std::string("TRUEVISION-XFILE.\0", 18);
    write(path("relief.tga"), tga);

    Outcome r = run("relief.tga");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(read(path("relief.obj")), kObj2x2);

    r = run("--invert --output inverted.obj relief.tga");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Done...Save OBJ in inverted.obj\n");
    // Each height is 255 minus the grey, so 10 becomes 245; positions and faces stay as they were.
    EXPECT_EQ(read(path("inverted.obj")),
              crlf({"v 0 0 245", "v 1 0 235", "v 0 1 225", "v 1 1 215", "f 1 2 3", "f 2 4 3"}));
}

// More than the million pixels of one band of rows, so the picture is read
// in two.
TEST_F(Cli, ReadsAPictureLargerThanOneBand)
{
    const int width = 1040, height = 1010;
    std::vector<std::uint8_t> grey(std::size_t(width) * height);
    // Neighbouring rows must differ, or a row repeated or skipped where the bands meet would go
    // unseen. One row further adds 1040 * 13, which is 208 modulo 256, plus 1 or 2 from i / 1000.
    for (std::size_t i = 0; i < grey.size(); ++i)
        grey[i] = std::uint8_t(i * 13 + i / 1000);
    writePgm("tall.pgm", width, height, grey);
    const Outcome r = run("tall.pgm");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string vertices;
    for (int row = 0; row < height; ++row)
        for (int c = 0; c < width; ++c)
            vertices += "v " + std::to_string(c) + " " + std::to_string(row) + " " +
                        std::to_string(grey[std::size_t(row) * width + c]) + "\r\n";
    const std::string obj = read(path("tall.obj"));
    // Compared as a plain truth value, so a mismatch does not print two texts of many megabytes.
    EXPECT_TRUE(obj.compare(0, vertices.size(), vertices) == 0);
    // The picture has 1040 * 1010 = 1050400 vertices, counted from 1. The last triangle joins the
    // one above the bottom right corner, that corner and its left neighbour.
    EXPECT_TRUE(obj.ends_with("f 1049360 1050400 1050399\r\n"));
}

struct BadCommand {
    const char *name;
    const char *arguments;
    const char *message;
};

// GoogleTest prints a parameter without a printer as raw bytes; this shows the row's name instead.
inline void PrintTo(const BadCommand &c, std::ostream *os) { *os << c.name; }

class CliBadCommand : public Cli, public testing::WithParamInterface<BadCommand> {};

TEST_P(CliBadCommand, ExitsWithTwoAndWritesNothing)
{
    // Both inputs exist and are readable, so a refusal comes from the arguments alone, and any
    // file written in spite of it would show in the listing.
    writePgm("a.pgm", 2, 2, {1, 2, 3, 4});
    writePgm("b.pgm", 2, 2, {1, 2, 3, 4});
    const Outcome r = run(GetParam().arguments);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(names(), (std::vector<std::string>{"a.pgm", "b.pgm"}));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CliBadCommand,
    testing::Values(BadCommand{"NoInput", "", "no input file"},
                    BadCommand{"UnknownOption", "--colour a.pgm", "unknown option --colour"},
                    BadCommand{"UnknownFormat", "--format fbx a.pgm", "unknown format \"fbx\""},
                    BadCommand{"FormatWithoutValue", "a.pgm --format", "--format needs a value"},
                    BadCommand{"OutputWithTwoInputs", "--output x.obj a.pgm b.pgm",
                               "exactly one input and one format"},
                    BadCommand{"OutputWithTwoFormats", "--format obj --format stl --output x a.pgm",
                               "exactly one input and one format"},
                    BadCommand{"BaseZero", "--solid --base 0 a.pgm", "--base must be above 0"},
                    BadCommand{"BaseNegative", "--solid --base=-1 a.pgm", "--base must be above 0"},
                    BadCommand{"SizeZero", "--size 0 a.pgm", "--size must be above 0"},
                    BadCommand{"SizeNotANumber", "--size wide a.pgm", "--size needs a number"},
                    BadCommand{"BaseWithoutSolid", "--base 2 a.pgm", "--base needs --solid"}),
    [](const testing::TestParamInfo<BadCommand> &info) { return std::string(info.param.name); });

struct BadInput {
    const char *name;
    const char *file;
    const char *reason;
};

inline void PrintTo(const BadInput &c, std::ostream *os) { *os << c.name; }

class CliBadInput : public Cli, public testing::WithParamInterface<BadInput> {};

// The bad input stands between two good ones, which shows that the program carries on after it.
// The exit code is still 1, though two files were written.
TEST_P(CliBadInput, IsNamedWithItsReasonAndTheOthersAreStillDone)
{
    writePgm("a.pgm", 2, 2, {10, 20, 30, 40});
    writePgm("c.pgm", 2, 2, {10, 20, 30, 40});
    write(path("garbage.png"), "this is no picture");
    // Only a header, with no pixels behind it. The refusal has to come from the declared 30000 by
    // 30000 size.
    write(path("huge.pgm"), "P5\n30000 30000\n255\n");
    fs::create_directory(path("folder.png"));
    const std::vector<std::string> before = names();

    const Outcome r = run(std::string("a.pgm ") + GetParam().file + " c.pgm");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(std::string("\"") + GetParam().file + "\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(GetParam().reason), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "Done...Save OBJ in a.obj\nDone...Save OBJ in c.obj\n");
    // The outputs are merged into the earlier listing and sorted, because the comparison depends
    // on the order of the names.
    std::vector<std::string> expected = before;
    expected.insert(expected.end(), {"a.obj", "c.obj"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected);
}

INSTANTIATE_TEST_SUITE_P(Inputs, CliBadInput,
                         testing::Values(BadInput{"Missing", "missing.pgm", "no such file"},
                                         BadInput{"NotAPicture", "garbage.png", "Cannot open"},
                                         BadInput{"Folder", "folder.png", "folder"},
                                         BadInput{"TooLarge", "huge.pgm", "larger than"}),
                         [](const testing::TestParamInfo<BadInput> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(Cli, AnOutputInAMissingFolderFailsWithTheReason)
{
    writePgm("a.pgm", 2, 2, {10, 20, 30, 40});
    const Outcome r = run("--output missing/a.obj a.pgm");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "vardelo-export: Cannot write \"missing/a.obj\": No such file or directory\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(names(), std::vector<std::string>{"a.pgm"});
}

// A file size limit makes the system refuse the write, like a full disk.
TEST_F(Cli, AFailedWriteKeepsTheEarlierFileAndLeavesNoTemporary)
{
    std::vector<std::uint8_t> grey(100 * 100);
    for (std::size_t i = 0; i < grey.size(); ++i)
        grey[i] = std::uint8_t(i * 7);
    writePgm("big.pgm", 100, 100, grey);
    write(path("big.stl"), "earlier");
    // Exceeding the limit normally kills a process with SIGXFSZ. An ignored signal stays ignored
    // across exec, so the program's write fails with an error that it can report. The map's 2 * 99
    // * 99 = 19602 triangles make an ASCII STL far above the limit.
    const Outcome r = run("--format stl big.pgm", "trap '' XFSZ; ulimit -f 8; ");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "vardelo-export: Cannot write \"big.stl\": File too large\n");
    EXPECT_EQ(read(path("big.stl")), "earlier");
    EXPECT_EQ(names(), (std::vector<std::string>{"big.pgm", "big.stl"}));
}

// On a terminal (a pseudo-terminal from script(1)) the bar is drawn and
// cleared; into a file nothing but messages goes to standard error.
TEST_F(Cli, DrawsAProgressBarOnlyOnATerminal)
{
    writePgm("relief.pgm", 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    const std::string screen = path(".screen");
    // Does not go through run(), which sends both streams to files and would hide the bar. The
    // options of script keep it quiet and make it return the program's own exit code, which the
    // assertion checks.
    const std::string command = "cd '" + folder.string() + "' && script -qec '" +
                                VARDELO_EXPORT_PROGRAM + " relief.pgm' /dev/null >'" + screen +
                                "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string shown = read(screen);
    fs::remove(screen);
    EXPECT_NE(shown.find("] 100% relief.obj"), std::string::npos) << shown;
    // A carriage return followed by the terminal's code to erase to the end of the line, which
    // clears the bar.
    EXPECT_NE(shown.find("\r\033[K"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Done...Save OBJ in relief.obj"), std::string::npos) << shown;

    const Outcome r = run("relief.pgm");
    EXPECT_EQ(r.err, "");
}

TEST_F(Cli, ASolidOfAMapNarrowerThanTwoByTwoExitsWithTwoAndWritesNothing)
{
    writePgm("line.pgm", 1, 3, {1, 2, 3});
    // Two formats are asked for, one of them OBJ, to show that the refusal comes before the first
    // file and not between them.
    const Outcome r = run("--solid --format 3mf --format obj line.pgm");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("at least 2 x 2"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(names(), (std::vector<std::string>{"line.pgm"}));
}

TEST_F(Cli, WritesSizedSolidsAndNotesPixelUnitsIn3mfOnce)
{
    writePgm("a.pgm", 3, 2, {10, 20, 30, 40, 50, 60});
    writePgm("b.pgm", 2, 2, {1, 2, 3, 4});
    const Outcome sized = run("--solid --size 120 --height 15 --format 3mf --format stl a.pgm");
    EXPECT_EQ(sized.exitCode, 0) << sized.err;
    EXPECT_EQ(sized.out, "Done...Save 3MF in a.3mf\nDone...Save STL (ASCII) in a.stl\n");
    EXPECT_EQ(sized.err, "");
    EXPECT_EQ(packageRefusals(path("a.3mf")), "");
    // 120 mm over 2 pixel steps; grey 60 of 255 is 60 / 255 * 15 mm, and
    // north-up puts the last row, where it is, at y = 0.
    EXPECT_NE(read(path("a.stl")).find("vertex 120 0 3.5294118"), std::string::npos);

    const Outcome pixels = run("--solid --format 3mf a.pgm b.pgm");
    EXPECT_EQ(pixels.exitCode, 0) << pixels.err;
    EXPECT_EQ(pixels.out, "Done...Save 3MF in a.3mf\nDone...Save 3MF in b.3mf\n");
    for (const char *name : {"a.3mf", "b.3mf"})
        EXPECT_EQ(packageRefusals(path(name)), "") << name;
    const std::string note = "as 1 mm";
    ASSERT_NE(pixels.err.find(note), std::string::npos) << pixels.err;
    // The first and the last occurrence are the same place, so the note appears once although two
    // packages were written.
    EXPECT_EQ(pixels.err.find(note), pixels.err.rfind(note));
}

// A 3MF goes to a slicer: the notes say when one would not print as it is,
// larger than a printer's bed or an open surface, and nothing else.
struct PackageNoteCase {
    const char *name;
    int width, height;
    const char *options;
    bool bedNote, openNote;
};

class PackageNotes : public Cli, public testing::WithParamInterface<PackageNoteCase> {};

TEST_P(PackageNotes, SayWhatASlicerWouldMakeOfIt)
{
    const PackageNoteCase &c = GetParam();
    writePgm("m.pgm", c.width, c.height,
             std::vector<std::uint8_t>(std::size_t(c.width) * std::size_t(c.height), 7));
    const Outcome r = run(std::string(c.options) + " --format 3mf m.pgm");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const bool bed = r.err.find("more than most printers' beds; --size W") != std::string::npos;
    const bool open =
        r.err.find("open surfaces, which slicers cannot print; --solid") != std::string::npos;
    EXPECT_EQ(bed, c.bedNote) << r.err;
    EXPECT_EQ(open, c.openNote) << r.err;
    if (c.bedNote) {
        // The size is counted in steps between pixels, at 1 mm each: 256 by 3 pixels are reported
        // as 255 x 2 mm.
        EXPECT_NE(r.err.find("\"m.pgm\" is " + std::to_string(c.width - 1) + " x " +
                             std::to_string(c.height - 1) + " mm as 3MF"),
                  std::string::npos)
            << r.err;
    }
}

// The rows lie on both sides of the bed limit: 251 pixels span 250 mm and give no note, 256 span
// 255 mm and do. Depth counts as well as width, as in the 3 by 300 row, and the last row shows
// that the size after scaling decides.
INSTANTIATE_TEST_SUITE_P(
    Cli, PackageNotes,
    testing::Values(PackageNoteCase{"WideSurface", 256, 3, "", true, true},
                    PackageNoteCase{"DeepSolid", 3, 300, "--solid", true, false},
                    PackageNoteCase{"FittingSolid", 251, 251, "--solid", false, false},
                    PackageNoteCase{"FittingSurface", 20, 20, "", false, true},
                    PackageNoteCase{"SizedWideSolid", 400, 3, "--solid --size 100", false, false}),
    [](const testing::TestParamInfo<PackageNoteCase> &info) { return info.param.name; });

// Model files hold 32-bit floats: an option or a sample that would put a
// coordinate beyond them, or make a pixel too small for them, is refused
// with its value, before any file is written.
struct ExtremeCase {
    const char *name;
    const char *options;
    bool floatMap; // a DEM whose no-data is -3.4e38, else an 8-bit map
    const char *reason;
};

class ExtremeValues : public Cli, public testing::WithParamInterface<ExtremeCase> {};

TEST_P(ExtremeValues, AreRefusedWithTheValueAndNothingWritten)
{
    const ExtremeCase &c = GetParam();
    std::string input = "a.pgm";
    if (c.floatMap) {
        // One sample out of six has the no-data value, between ordinary heights, so a single bad
        // sample is enough for a refusal.
        const float samples[] = {12, -3.4e38f, 15, 14, 13, 11};
        input = "dem.pfm";
        // The samples go in as the machine's own bytes, and the negative scale in the header
        // declares them little-endian, so this needs a little-endian host. The explicit length
        // keeps zero bytes within the data.
        write(path(input), "Pf\n3 2\n-1\n" + std::string(reinterpret_cast<const char *>(samples),
                                                         sizeof samples));
    } else {
        writePgm(input, 3, 2, {10, 20, 30, 40, 50, 60});
    }
    // The formats share one folder without clearing it between runs, which works because no run
    // may leave a file; the listing at the end of each pass checks that.
    for (const char *format : {"stl-binary", "obj", "ply", "glb", "3mf"}) {
        SCOPED_TRACE(format);
        const Outcome r = run(std::string(c.options) + " --format " + format + " " + input);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find("Cannot make a model of \"" + input + "\""), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(names(), std::vector<std::string>{input});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExtremeValues,
    testing::Values(ExtremeCase{"hugeSize", "--size 1e300", false, "the size 1e+300"},
                    ExtremeCase{"tinySize", "--size 1e-300 --solid", false, "the size 1e-300"},
                    ExtremeCase{"hugeHeight", "--height 1e300", false, "the height 1e+300"},
                    ExtremeCase{"hugeBase", "--solid --base 1e300", false, "a base of 1e+300"},
                    ExtremeCase{"noDataSolid", "--solid --size 100", true, "-3.4e+38"},
                    ExtremeCase{"noDataSized", "--size 1000", true, "-3.4e+38"}),
    [](const testing::TestParamInfo<ExtremeCase> &info) { return info.param.name; });

// A float map starts at its lowest sample under --height, its highest at Z.
TEST_F(Cli, ASolidOfAFloatMapSpansTheHeightAskedAboveItsBase)
{
    // The samples run from -4 to 6, a span of 10, so a height of 5 halves them: -4 goes to 0, 1 to
    // 2.5 and 6 to 5.
    const float samples[] = {-4, 0, 6, 2, 1, -1};
    write(path("f.pfm"),
          "Pf\n3 2\n-1\n" + std::string(reinterpret_cast<const char *>(samples), sizeof samples));
    const Outcome r = run("--solid --size 10 --height 5 --format stl f.pfm");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream stl(read(path("f.stl")));
    std::vector<double> z;
    // Reads word by word and takes the three numbers after each "vertex"; all other words of the
    // ASCII STL, normals included, are passed over.
    for (std::string word; stl >> word;)
        if (word == "vertex") {
            double x, y, h;
            stl >> x >> y >> h;
            z.push_back(h);
        }
    ASSERT_FALSE(z.empty());
    EXPECT_EQ(*std::max_element(z.begin(), z.end()), 5);
    // No --base is given, so this also fixes the default base: 2 mm below the lowest point of the
    // surface.
    EXPECT_EQ(*std::min_element(z.begin(), z.end()), -2);
    // Takes out the underside, so that the next minimum is the lowest height of the relief itself.
    std::erase(z, -2.0);
    EXPECT_EQ(*std::min_element(z.begin(), z.end()), 0); // the lowest sample, above the base
}

TEST_F(Cli, HelpDocumentsEveryOption)
{
    const Outcome r = run("--help");
    EXPECT_EQ(r.exitCode, 0);
    // The list is kept by hand: an option missing from it is not checked. Each word is looked for
    // anywhere in the text, so this shows that it is mentioned, not how it is explained.
    for (const char *word : {"--format",
                             "obj",
                             "stl-binary",
                             "--output",
                             "--invert",
                             "_bin.stl",
                             "Exit status",
                             "Done...Save STL (ASCII) in",
                             "3mf",
                             "--solid",
                             "--size",
                             "--height",
                             "--base",
                             "Done...Save 3MF in",
                             "ply",
                             "glb",
                             "Done...Save GLB in",
                             "+Y",
                             "--mesh",
                             "adaptive",
                             "--max-error",
                             "--max-triangles",
                             "--threads",
                             "--north-up"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

namespace {

// Quotes one argument for the shell that runs the program.
std::string shellQuoted(const std::string &argument)
{
    // Within single quotes the shell leaves all characters alone but the quote itself. That one
    // closes the text, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (char c : argument)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class CliAwkwardName : public Cli, public testing::WithParamInterface<const char *> {};

} // namespace

TEST_P(CliAwkwardName, IsExportedInEveryFormatUnderItsOwnName)
{
    const std::string stem = GetParam();
    // The file is created directly, without a shell, so it has exactly this name whatever
    // characters are in it. Only the command line needs quoting.
    writePgm(stem + ".pgm", 2, 2, {10, 20, 30, 40});
    // "--" ends the options, so a name that starts with '-' is an input.
    const Outcome r = run("--format obj --format stl --format stl-binary --format ply --format glb "
                          "-- " +
                          shellQuoted(stem + ".pgm"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Messages show the name as it is, with no quoting or escaping. Only the last extension is
    // replaced, so "dots.in.name.pgm" gives "dots.in.name.obj".
    EXPECT_EQ(r.out, "Done...Save OBJ in " + stem + ".obj\nDone...Save STL (ASCII) in " + stem +
                         ".stl\nDone...Save STL (Binary) in " + stem +
                         "_bin.stl\nDone...Save PLY in " + stem + ".ply\nDone...Save GLB in " +
                         stem + ".glb\n");
    EXPECT_EQ(read(path(stem + ".obj")), kObj2x2);
    EXPECT_EQ(fs::file_size(path(stem + "_bin.stl")), 84u + 2 * 50);
    // Both name the input, the GLB in its JSON, escaped as needed.
    EXPECT_NE(read(path(stem + ".ply")).find("\ncomment source " + stem + ".pgm\n"),
              std::string::npos);
    const std::string glb = read(path(stem + ".glb"));
    std::uint32_t jsonLength = 0;
    ASSERT_GT(glb.size(), 20u);
    std::memcpy(&jsonLength, glb.data() + 12, 4);
    // Parsing the JSON undoes its escapes, so a name with a double quote compares equal only if it
    // was escaped properly when written.
    EXPECT_EQ(nlohmann::json::parse(glb.substr(20, jsonLength))["meshes"][0]["name"],
              stem + ".pgm");
    EXPECT_EQ(names().size(), 6u); // the input and the five files, nothing else
}

// Among the names are ones that a shell would split or run as a command, one that looks like an
// option and one outside ASCII.
INSTANTIATE_TEST_SUITE_P(Names, CliAwkwardName,
                         testing::Values("with spaces", "quote'and\"double", "ünïcødé €",
                                         "-leading dash", "semi;colon $(echo no) `x`",
                                         "dots.in.name"));

namespace {

struct DeviceFault {
    const char *name;
    bool readOnly;
    const char *reason;
};

class CliDeviceFault : public Cli, public testing::WithParamInterface<DeviceFault> {
protected:
    // A small file system of its own; needs root, else the test is skipped.
    bool mountSmallFileSystem()
    {
        // Set before mounting is tried, so the tear-down attempts an unmount even when the mount
        // failed; the errors of that attempt are discarded.
        mountPoint = folder / "device";
        fs::create_directory(mountPoint);
        // The user check comes first, so without root no mount command is started.
        return ::geteuid() == 0 && std::system(("mount -t tmpfs -o size=64k tmpfs '" +
                                                mountPoint.string() + "' 2>/dev/null")
                                                   .c_str()) == 0;
    }
    void TearDown() override
    {
        // Stays empty if the test never got as far as mounting. The unmount runs before the base
        // class's tear-down, while the scratch folder is still in use.
        if (!mountPoint.empty()) {
            [[maybe_unused]] const int status =
                std::system(("umount '" + mountPoint.string() + "' 2>/dev/null").c_str());
        }
        Cli::TearDown();
    }
    fs::path mountPoint;
};

} // namespace

TEST_P(CliDeviceFault, KeepsTheEarlierFileLeavesNoTemporaryAndSaysWhy)
{
    const DeviceFault fault = GetParam();
    if (!mountSmallFileSystem())
        GTEST_SKIP() << "cannot mount a file system here";
    const std::string target = (mountPoint / "relief.obj").string();
    // Has to be written before the remount below, since the device accepts no new file once it is
    // read-only.
    write(target, "earlier file");
    if (fault.readOnly) {
        ASSERT_EQ(std::system(("mount -o remount,ro '" + mountPoint.string() + "'").c_str()), 0);
    }
    // 200 x 200 pixels give an OBJ of about 500 kB, more than the device holds.
    writePgm("relief.pgm", 200, 200, std::vector<std::uint8_t>(200 * 200, 200));

    const Outcome r = run("--output " + target + " relief.pgm");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(target), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(fault.reason), std::string::npos) << r.err;
    EXPECT_EQ(read(target), "earlier file");
    // Lists the device and not the scratch folder, because a temporary left beside the target
    // would be there.
    std::vector<std::string> left;
    for (const auto &entry : fs::directory_iterator(mountPoint))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"relief.obj"});
}

// The first row fails for lack of room on the 64 kB device, the second because it is read-only.
// Either way the system's own reason has to reach the message.
INSTANTIATE_TEST_SUITE_P(Devices, CliDeviceFault,
                         testing::Values(DeviceFault{"full", false, "No space left on device"},
                                         DeviceFault{"readOnly", true, "Read-only file system"}),
                         [](const auto &info) { return std::string(info.param.name); });
