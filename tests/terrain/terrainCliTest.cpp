// The command on geodata: what cannot be met is refused with its reason and
// no file; a crop and a downsample reach the written mesh.
#include "tests/terrain/terrainFixtures.h"

#include <sys/wait.h>

namespace {

// status is the exit status, or -1 if the command did not exit normally; err is all it wrote to
// stderr.
struct Outcome {
    int status;
    std::string err;
};

// Runs the command in a fresh folder holding a link to the fixture; returns
// what it said and leaves the folder's other files in written.
Outcome run(const std::string &file, const std::string &arguments,
            std::vector<std::string> &written)
{
    namespace fs = std::filesystem;
    // The process id separates test programs, and the random number separates runs within one.
    const fs::path folder = TerrainFixtures::folder() / ("run-" + std::to_string(::getpid()) + "-" +
                                                         std::to_string(std::rand()));
    fs::create_directory(folder);
    // The command works on its own copy, so the shared fixture stays unchanged for other tests.
    fs::copy_file(fixture(file), folder / file);
    // After the cd a relative output name lands in this folder, where the listing below finds it.
    // stderr goes to a file there and stdout is dropped.
    const std::string command = "cd '" + folder.string() + "' && " + VARDELO_EXPORT_PROGRAM + " " +
                                arguments + " '" + file + "' 2>.err >/dev/null";
    const int status = std::system(command.c_str());
    std::ifstream in(folder / ".err");
    Outcome result{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                   {std::istreambuf_iterator<char>(in), {}}};
    // Leaves out the two files the test itself put there; the rest came from the command. Names
    // are appended, so written should be empty on entry.
    for (const auto &entry : fs::directory_iterator(folder))
        if (entry.path().filename() != file && entry.path().filename() != ".err")
            written.push_back(entry.path().filename().string());
    return result;
}

// message need only occur somewhere in stderr, so wording around it may change.
struct Refusal {
    const char *name;
    const char *file;
    const char *arguments;
    const char *message;
};
// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const Refusal &c, std::ostream *out) { *out << c.name; }

class Refused : public testing::TestWithParam<Refusal> {};

TEST_P(Refused, SaysWhyAndWritesNothing)
{
    const Refusal &c = GetParam();
    std::vector<std::string> written;
    const Outcome result = run(c.file, c.arguments, written);
    // A crash gives -1 and would pass this line, but the message check below still needs the
    // stated reason.
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // The text is streamed only when the check fails, which is when written has a front element.
    EXPECT_TRUE(written.empty()) << written.front();
}

// Each case breaks one rule. The window 10,5,8,8 would end at column 10 + 8 = 18 and row 5 + 8 =
// 13 on a map of 17 x 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    testing::Values(
        Refusal{"Rotated", "rotated.tif", "--format stl", "rotated or sheared"},
        Refusal{"TruncatedGeoTiff", "cut.tif", "--format stl", "it is truncated or damaged"},
        Refusal{"BandPastTheLast", "utm.tif", "--band 3", "band 3 was asked for; it has 1 band"},
        Refusal{"WindowOutside", "utm.tif", "--window 10,5,8,8", "reaches past the map's 17 x 12"},
        Refusal{"BoundsOutside", "utm.tif", "--bounds 0,0,10,10", "miss the map"},
        Refusal{"BoundsWithoutGeoreference", "grey-rgb.png", "--bounds 0,0,10,10",
                "need a georeferenced map"},
        Refusal{"DecodeGrey", "utm.tif", "--decode terrarium", "needs red, green and blue"},
        Refusal{"WindowAndBounds", "utm.tif", "--window 0,0,2,2 --bounds 0,0,1,1",
                "cannot be given together"}));

// Counts vertex lines alone: the blank after v leaves out lines such as "vn". A file that cannot
// be opened gives 0.
int objVertices(const std::string &path)
{
    std::ifstream in(path);
    int count = 0;
    for (std::string line; std::getline(in, line);)
        count += line.starts_with("v ");
    return count;
}

TEST(Part, CropThenDownsampleReachesTheMesh)
{
    std::vector<std::string> written;
    // Bounds of 8 x 6 pixels, then at most 4 pixels along the longer side.
    const Outcome result = run(
        "utm.tif", "--bounds 500030,6649820,500270,6650000 --max-size 4 --output m.obj", written);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(written.size(), 1u);
    // run does not tell its folder, so the file is searched for under the fixture root. This needs
    // m.obj to be a name no other test here writes.
    const std::string folder = fixture("");
    std::string path;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename() == "m.obj")
            path = entry.path().string();
    // The bounds span 240 x 180 map units, or 8 x 6 pixels of 30. A longest side of 4 halves both
    // directions to 4 x 3, with one vertex expected per remaining sample.
    EXPECT_EQ(objVertices(path), 4 * 3);
}

} // namespace
