// vardelo-export's mesh options, checked on the files it writes: each file
// is read back by a parser of its own and the surface is checked against
// the map sample by sample.
#include "cliFixture.h"
#include "tests/support/meshFileReader.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Coordinates are held as double, and cornerOf widens the values read from the file without
// changing them, so later comparisons with == see exactly what each format stored.
struct Corner {
    double x, y, z;
};
using Facet = std::array<Corner, 3>;

// Samples are stored row by row: the one at column c, row r is grey[r * width + c]. The surface
// check takes it as the height at x = c, y = r, in grey levels with no scaling.
struct Map {
    int width, height;
    std::vector<std::uint8_t> grey;
};

// Random grey levels, the first 0 and the last 255, so the height range is 255.
Map roughMap(int width, int height, std::uint32_t seed = 5)
{
    // The cast comes before the multiplication so that the product is computed in std::size_t and
    // not in int.
    Map map{width, height, std::vector<std::uint8_t>(std::size_t(width) * height)};
    // The generator relies on unsigned wrap-around and keeps the top byte of each step, because
    // the low bits of such a sequence repeat after few steps. The fixed seed gives the same map on
    // each run, so a failure can be repeated.
    for (auto &g : map.grey)
        g = std::uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    // The extremes are set after the random fill, or it would overwrite them. In a 1 x 1 map both
    // lines write the same sample, which ends as 255.
    map.grey.front() = 0;
    map.grey.back() = 255;
    return map;
}

// Gentle relief, which an adaptive mesh covers with few triangles.
Map smoothMap(int width, int height)
{
    // The product of sine and cosine stays within -1 to 1, so the levels stay within 38 to 218 and
    // the cast to a byte cannot wrap.
    Map map{width, height, std::vector<std::uint8_t>(std::size_t(width) * height)};
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            map.grey[std::size_t(r) * width + c] =
                std::uint8_t(128 + 90 * std::sin(c / 9.0) * std::cos(r / 7.0));
    return map;
}

// Writes a count with commas between groups of three digits, as the Done lines print it. A comma
// goes before a digit when the number of digits left, that one included, is a multiple of three:
// for 1234567 that is at i = 1 (6 left) and i = 4 (3 left), giving 1,234,567. The test i > 0 keeps
// 123 from becoming ",123".
std::string grouped(std::size_t count)
{
    const std::string digits = std::to_string(count);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

Corner cornerOf(const FilePoint &p) { return {p[0], p[1], p[2]}; }

// OBJ: every "v" line must be distinct (each vertex once) and come before
// the faces.
std::vector<Facet> facetsOfObj(const std::string &text)
{
    std::istringstream lines(text);
    std::set<std::string> seen;
    bool faces = false;
    for (std::string line; std::getline(lines, line);) {
        // std::getline removes only the newline, so a carriage return left at the end shows that
        // the line ended in CR LF. The checks here are EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(line.ends_with('\r'));
        if (line.starts_with("v ")) {
            EXPECT_FALSE(faces) << "a vertex after the faces";
            // Whole lines are compared as text, so this catches a repeated vertex only when it is
            // spelled the same way both times.
            EXPECT_TRUE(seen.insert(line).second) << "vertex written twice: " << line;
        } else {
            // Whatever is not a "v" line counts as the start of the faces, so a comment or a blank
            // line ahead of a vertex would fail the check above too.
            faces = true;
        }
    }
    // The text is parsed a second time for its geometry. Facets keep the order of the file, which
    // the comparison between formats depends on.
    const ReadMesh mesh = readObj(text);
    std::vector<Facet> facets;
    for (const auto &t : mesh.triangles)
        facets.push_back({cornerOf(mesh.vertices[t[0]]), cornerOf(mesh.vertices[t[1]]),
                          cornerOf(mesh.vertices[t[2]])});
    return facets;
}

// STL: the facets, each normal a unit vector.
std::vector<Facet> facetsOfStl(const std::vector<FileFacet> &read)
{
    std::vector<Facet> facets;
    for (const FileFacet &f : read) {
        const FilePoint &n = f.normal;
        // Only the length of the normal is checked here, not its direction. The winding of the
        // corners is checked in expectSurfaceWithin.
        EXPECT_NEAR(std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]), 1.0,
                    1e-6)
            << n[0] << " " << n[1] << " " << n[2];
        facets.push_back({cornerOf(f.corners[0]), cornerOf(f.corners[1]), cornerOf(f.corners[2])});
    }
    return facets;
}

// The facets tile the map's rectangle counter-clockwise from +z (areas sum
// to it, none empty), and every sample is covered and lies within bound of
// the surface.
void expectSurfaceWithin(const std::vector<Facet> &facets, const Map &map, double bound)
{
    // Twice the signed area of the triangle a, b, (x, y): positive when the point lies to the left
    // of the way from a to b, zero when it is on that line.
    auto cross = [](const Corner &a, const Corner &b, double x, double y) {
        return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    };
    double area = 0;
    for (const Facet &f : facets) {
        const double twice = cross(f[0], f[1], f[2].x, f[2].y);
        EXPECT_GT(twice, 0) << "an empty or clockwise facet";
        area += twice / 2;
    }
    // A map of 40 x 30 samples spans 39 x 29 cells, so its facets must add up to 1131. In a sum an
    // overlap could hide a gap of the same size, which is why coverage is checked sample by sample
    // as well.
    EXPECT_NEAR(area, double(map.width - 1) * (map.height - 1), 1e-6);
    // Each sample is tried against each facet without an index. The cost is samples times facets,
    // so maps passed in here should stay small.
    for (int r = 0; r < map.height; ++r)
        for (int c = 0; c < map.width; ++c) {
            const double h = map.grey[std::size_t(r) * map.width + c];
            bool covered = false;
            for (const Facet &f : facets) {
                const double twice = cross(f[0], f[1], f[2].x, f[2].y);
                // Barycentric weights of the sample: each is the area opposite a corner divided by
                // the whole, so the three add up to 1, and one is negative when the sample lies
                // outside the facet.
                const double w0 = cross(f[1], f[2], c, r) / twice;
                const double w1 = cross(f[2], f[0], c, r) / twice;
                const double w2 = cross(f[0], f[1], c, r) / twice;
                // The small tolerance lets a sample on an edge or a corner count as inside despite
                // rounding.
                if (w0 < -1e-9 || w1 < -1e-9 || w2 < -1e-9)
                    continue;
                covered = true;
                const double z = w0 * f[0].z + w1 * f[1].z + w2 * f[2].z;
                // The loop goes on after a hit, so a sample shared by several facets is checked on
                // each of them. The extra 1e-6 absorbs rounding, also when the bound is 0.
                EXPECT_LE(std::abs(z - h), bound + 1e-6) << "sample " << c << ", " << r;
            }
            EXPECT_TRUE(covered) << "sample " << c << ", " << r;
        }
}

// Adds to the Cli fixture the two ends of a round trip: a Map goes in as a PGM, and the exported
// file comes back as facets.
class MeshCli : public Cli {
protected:
    void writeMap(const std::string &name, const Map &map)
    {
        writePgm(name, map.width, map.height, map.grey);
    }
    // The facets of a written file, by its suffix.
    std::vector<Facet> facetsOf(const std::string &name)
    {
        const std::string bytes = read(path(name));
        if (name.ends_with(".obj"))
            return facetsOfObj(bytes);
        // The binary file is told from the ASCII one only by the "_bin" the program puts in its
        // name. Any other name is read as ASCII STL.
        return facetsOfStl(name.ends_with("_bin.stl") ? readStlBinaryFacets(bytes)
                                                      : readStlAsciiFacets(bytes));
    }
};

// The space at the end matters, since the tests append further options or the file name directly.
const char kAllFormats[] = "--format obj --format stl --format stl-binary ";

} // namespace

TEST_F(MeshCli, TheGridIsTheDefaultAndThreadsLeaveItAsItWas)
{
    writeMap("relief.pgm", roughMap(7, 5));
    const Outcome plain = run(std::string(kAllFormats) + "relief.pgm");
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out, "Done...Save OBJ in relief.obj\nDone...Save STL (ASCII) in relief.stl\n"
                         "Done...Save STL (Binary) in relief_bin.stl\n");
    // The bytes are kept in memory because the second run writes to the same three names.
    const std::string obj = read(path("relief.obj")), stl = read(path("relief.stl")),
                      bin = read(path("relief_bin.stl"));
    // 7 x 5 samples make 6 x 4 cells of two triangles each, 48 in all.
    EXPECT_EQ(facetsOfObj(obj).size(), 6u * 4 * 2);

    const Outcome grid = run(std::string(kAllFormats) + "--mesh grid --threads 3 relief.pgm");
    EXPECT_EQ(grid.exitCode, 0) << grid.err;
    EXPECT_EQ(grid.out, plain.out);
    EXPECT_EQ(grid.err, "");
    // Comparing inside EXPECT_TRUE keeps whole files, one of them binary, out of the failure
    // message.
    EXPECT_TRUE(read(path("relief.obj")) == obj && read(path("relief.stl")) == stl &&
                read(path("relief_bin.stl")) == bin);
}

// Every format holds the same surface within the bound, the line after
// each file gives its count and the bound, and the thread count changes
// no byte.
TEST_F(MeshCli, AdaptiveMeshesInEveryFormatReportTheirTrianglesAndBound)
{
    const Map map = roughMap(40, 30);
    writeMap("relief.pgm", map);
    const Outcome r = run(std::string(kAllFormats) + "--mesh adaptive relief.pgm");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<Facet> facets = facetsOf("relief.obj");
    // No --max-error was given, so this also pins the default bound of 1.
    expectSurfaceWithin(facets, map, 1);
    // The count comes from the OBJ as read back, not from the program's output. The same summary
    // is expected after all three files.
    const std::string summary = " (" + grouped(facets.size()) + " triangles, max error 1)\n";
    EXPECT_EQ(r.out, "Done...Save OBJ in relief.obj" + summary +
                         "Done...Save STL (ASCII) in relief.stl" + summary +
                         "Done...Save STL (Binary) in relief_bin.stl" + summary);
    for (const char *name : {"relief.stl", "relief_bin.stl"}) {
        const std::vector<Facet> other = facetsOf(name);
        // This must stop the test on a mismatch, as the loop below indexes both lists by the size
        // of the first.
        ASSERT_EQ(other.size(), facets.size()) << name;
        // Facets are compared by position and corner by corner, so the formats must agree on the
        // order of the facets and on the corner each one starts with. Equality is exact: the text
        // forms must read back to the same values as the binary one.
        for (std::size_t i = 0; i < facets.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(other[i][k].x == facets[i][k].x && other[i][k].y == facets[i][k].y &&
                            other[i][k].z == facets[i][k].z)
                    << name << " facet " << i;
    }

    // Taken before the next runs overwrite the files.
    std::vector<std::string> first;
    for (const char *name : {"relief.obj", "relief.stl", "relief_bin.stl"})
        first.push_back(read(path(name)));
    // The two cases also cover both spellings of an option's value, after a space and after an
    // equals sign.
    for (const char *threads : {"--threads 1 ", "--threads=7 "}) {
        ASSERT_EQ(run(std::string(kAllFormats) + threads + "--mesh adaptive relief.pgm").exitCode,
                  0);
        EXPECT_TRUE(read(path("relief.obj")) == first[0] && read(path("relief.stl")) == first[1] &&
                    read(path("relief_bin.stl")) == first[2])
            << threads;
    }
}

// The count on a file's Done line is the file's own: a solid's walls and
// bottom count too, read back here from each file.
TEST_F(MeshCli, ADoneLineCountsTheTrianglesOfItsFile)
{
    writeMap("relief.pgm", roughMap(40, 30));
    // An open surface, a solid in pixel units and a solid scaled to a size. Only the counts are
    // compared, since expectSurfaceWithin would reject the walls and the bottom of a solid.
    for (const char *model : {"", "--solid ", "--solid --size 80 "}) {
        SCOPED_TRACE(model);
        const Outcome r =
            run(std::string(model) + "--format obj --format stl-binary --mesh adaptive relief.pgm");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::size_t objTriangles = readObj(read(path("relief.obj"))).triangles.size();
        const std::size_t stlTriangles = readStlBinaryFacets(read(path("relief_bin.stl"))).size();
        EXPECT_EQ(objTriangles, stlTriangles);
        // The opening bracket is part of the search, so a count of 234 cannot match the tail of
        // "1,234". What follows the count is left open.
        EXPECT_NE(r.out.find("relief.obj (" + grouped(objTriangles) + " triangles"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("relief_bin.stl (" + grouped(stlTriangles) + " triangles"),
                  std::string::npos)
            << r.out;
    }
}

// The bound is given twice, as the text expected on the Done line and as the number the surface is
// measured against.
struct BoundCase {
    const char *name;
    const char *arguments;
    const char *printed; // the bound on the Done line
    double bound;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BoundCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const BoundCase &c, std::ostream *os) { *os << c.name; }

class MeshCliBound : public MeshCli, public testing::WithParamInterface<BoundCase> {};

// A bound or budget alone asks for the adaptive mesh; a percentage is of the
// map's height range, here 255.
TEST_P(MeshCliBound, IsMetAndPrintedInShortestForm)
{
    const Map map = roughMap(24, 18);
    writeMap("relief.pgm", map);
    // No --format is passed, and the output expected below names the OBJ alone, so the default
    // format is checked as well.
    const Outcome r = run(std::string(GetParam().arguments) + " relief.pgm");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<Facet> facets = facetsOf("relief.obj");
    EXPECT_EQ(r.out, "Done...Save OBJ in relief.obj (" + grouped(facets.size()) +
                         " triangles, max error " + GetParam().printed + ")\n");
    expectSurfaceWithin(facets, map, GetParam().bound);
}

// 2% of the range 255 is 5.1, and 1e9 must be printed without an exponent. The full grid of a 24 x
// 18 map has 23 x 17 x 2 = 782 triangles, so a budget of 100000 never limits the mesh. The last
// argument names each case; GoogleTest accepts only unique names of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Bounds, MeshCliBound,
    testing::Values(BoundCase{"DefaultOne", "--mesh adaptive", "1", 1},
                    BoundCase{"Exact", "--max-error 0", "0", 0},
                    BoundCase{"Half", "--max-error=0.5", "0.5", 0.5},
                    BoundCase{"Percent", "--max-error 2%", "5.1", 5.1},
                    BoundCase{"Huge", "--max-error 1e9", "1000000000", 1e9},
                    // A budget the bound already meets: the bound is stricter.
                    BoundCase{"BoundStricter", "--max-error 300 --max-triangles 100000", "300",
                              300}),
    [](const testing::TestParamInfo<BoundCase> &info) { return std::string(info.param.name); });

TEST_F(MeshCli, TheTriangleBudgetIsMet)
{
    // The full grid would have 63 x 47 x 2 = 5922 triangles, so each budget below forces a coarser
    // mesh.
    const Map map = smoothMap(64, 48);
    writeMap("relief.pgm", map);
    // In the last case the bound of 0 and the budget are both given, and the budget must still
    // hold.
    for (const std::string budget : {"--max-triangles 2", "--max-triangles 60",
                                     "--max-triangles=500", "--max-error 0 --max-triangles 60"}) {
        const Outcome r = run(budget + " --format stl-binary relief.pgm");
        ASSERT_EQ(r.exitCode, 0) << budget << ": " << r.err;
        const std::vector<Facet> facets = facetsOf("relief_bin.stl");
        // Takes the number after the last space or equals sign: 500 from "--max-triangles=500", 60
        // from the last case. The budget must therefore stay the last option in each string.
        const std::size_t limit = std::stoul(budget.substr(budget.find_last_of(" =") + 1));
        EXPECT_LE(facets.size(), limit) << budget;
        const std::string prefix = "Done...Save STL (Binary) in relief_bin.stl (" +
                                   grouped(facets.size()) + " triangles, max error ";
        // Both ends must match before the text between them is cut out; on a shorter output substr
        // would throw.
        ASSERT_TRUE(r.out.starts_with(prefix) && r.out.ends_with(")\n")) << r.out;
        // The error reached under a budget is not known beforehand, so it is read from the Done
        // line, less the closing bracket and newline. The surface is then held to what the program
        // itself reported.
        const double bound =
            std::stod(r.out.substr(prefix.size(), r.out.size() - prefix.size() - 2));
        expectSurfaceWithin(facets, map, bound);
    }
}

// The message is a part of the expected error text, not the whole of it.
struct BadMeshOption {
    const char *name;
    const char *arguments;
    const char *message;
};

void PrintTo(const BadMeshOption &c, std::ostream *os) { *os << c.name; }

class MeshCliBadOption : public MeshCli, public testing::WithParamInterface<BadMeshOption> {};

TEST_P(MeshCliBadOption, ExitsWithTwoAndWritesNothing)
{
    writePgm("a.pgm", 2, 2, {1, 2, 3, 4});
    // The options come after the file name so that "--max-error" can stand last with no value.
    // Ahead of it, the option would take "a.pgm" as its value.
    const Outcome r = run("a.pgm " + std::string(GetParam().arguments));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // The input must be the only file left, so a stray temporary file fails the test as well as an
    // output.
    EXPECT_EQ(names(), std::vector<std::string>{"a.pgm"});
}

constexpr char kErrorWanted[] = "--max-error needs a number of 0 or more";
constexpr char kBudgetWanted[] = "--max-triangles needs a whole number of 2 or more";
constexpr char kThreadsWanted[] = "--threads needs a whole number of 1 or more";

// The budget of twenty nines is beyond the largest 64-bit number, 18446744073709551615, and must
// be refused, not wrapped or clamped. The two grid cases put --mesh before and after the other
// option, so the conflict must be found in either order. The quotes in EmptyError pass an empty
// argument through the shell.
INSTANTIATE_TEST_SUITE_P(
    Values, MeshCliBadOption,
    testing::Values(
        BadMeshOption{"UnknownMesh", "--mesh fine", "unknown mesh \"fine\" (grid or adaptive)"},
        BadMeshOption{"MeshWithoutValue", "--mesh=", "unknown mesh \"\""},
        BadMeshOption{"NegativeError", "--max-error -1", kErrorWanted},
        BadMeshOption{"NegativePercent", "--max-error=-2%", kErrorWanted},
        BadMeshOption{"NanError", "--max-error nan", kErrorWanted},
        BadMeshOption{"InfiniteError", "--max-error inf", kErrorWanted},
        BadMeshOption{"WordError", "--max-error fine", "(got \"fine\")"},
        BadMeshOption{"EmptyError", "--max-error ''", kErrorWanted},
        BadMeshOption{"TrailingError", "--max-error 1x", kErrorWanted},
        BadMeshOption{"DoublePercent", "--max-error 1%%", kErrorWanted},
        BadMeshOption{"OneTriangle", "--max-triangles 1", kBudgetWanted},
        BadMeshOption{"NoTriangles", "--max-triangles 0", kBudgetWanted},
        BadMeshOption{"NegativeTriangles", "--max-triangles -5", kBudgetWanted},
        BadMeshOption{"FractionalTriangles", "--max-triangles 2.5", kBudgetWanted},
        BadMeshOption{"HugeTriangles", "--max-triangles 99999999999999999999", kBudgetWanted},
        BadMeshOption{"NoThreads", "--threads 0", kThreadsWanted},
        BadMeshOption{"NegativeThreads", "--threads -2", kThreadsWanted},
        BadMeshOption{"WordThreads", "--threads all", kThreadsWanted},
        BadMeshOption{"ErrorWithoutValue", "--max-error", "--max-error needs a value"},
        BadMeshOption{"ErrorTwice", "--max-error 1 --max-error 2", "--max-error given twice"},
        BadMeshOption{"GridWithBound", "--mesh grid --max-error 1",
                      "--max-error needs --mesh adaptive"},
        BadMeshOption{"GridWithBudget", "--max-triangles 9 --mesh grid",
                      "--max-triangles needs --mesh adaptive"}),
    [](const testing::TestParamInfo<BadMeshOption> &info) { return std::string(info.param.name); });

// The parameter is the width and the height of the map.
class MeshCliThinMap : public MeshCli, public testing::WithParamInterface<std::pair<int, int>> {};

// A map one pixel wide or high has no cell: the files are those of the grid
// export (vertices, no triangles) and a note says why.
TEST_P(MeshCliThinMap, IsWrittenAsTheGridWithANote)
{
    const auto [width, height] = GetParam();
    writeMap("thin.pgm", roughMap(width, height));
    // The plain grid export comes first and serves as the reference. The adaptive run then writes
    // to the same names.
    ASSERT_EQ(run(std::string(kAllFormats) + "thin.pgm").exitCode, 0);
    std::vector<std::string> grid;
    for (const char *name : {"thin.obj", "thin.stl", "thin_bin.stl"})
        grid.push_back(read(path(name)));

    const Outcome r = run(std::string(kAllFormats) + "--mesh adaptive thin.pgm");
    EXPECT_EQ(r.exitCode, 0);
    // The Done lines end at the file name here, with no triangle count or bound, just as for the
    // grid.
    EXPECT_EQ(r.out, "Done...Save OBJ in thin.obj\nDone...Save STL (ASCII) in thin.stl\n"
                     "Done...Save STL (Binary) in thin_bin.stl\n");
    const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    EXPECT_NE(r.err.find("note: \"thin.pgm\" is " + size), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("without triangles"), std::string::npos) << r.err;
    EXPECT_TRUE(read(path("thin.obj")) == grid[0] && read(path("thin.stl")) == grid[1] &&
                read(path("thin_bin.stl")) == grid[2]);
    EXPECT_TRUE(facetsOf("thin_bin.stl").empty());
}

// One column, one row and a single pixel: in each of them width - 1 or height - 1 is 0.
INSTANTIATE_TEST_SUITE_P(Shapes, MeshCliThinMap,
                         testing::Values(std::pair{1, 6}, std::pair{6, 1}, std::pair{1, 1}));

TEST_F(MeshCli, TwoByTwoGivesTwoTriangles)
{
    const Map map{2, 2, {10, 20, 30, 40}};
    writeMap("small.pgm", map);
    const Outcome r = run("--mesh adaptive --format stl small.pgm");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Done...Save STL (ASCII) in small.stl (2 triangles, max error 1)\n");
    // The printed bound is 1, but all four samples are corners of the two triangles, so the
    // surface must pass through them exactly.
    expectSurfaceWithin(facetsOf("small.stl"), map, 0);
}

// A file size limit makes the system refuse the write, like a full disk.
TEST_F(MeshCli, AFailedWriteKeepsTheEarlierFileAndLeavesNoTemporary)
{
    writeMap("big.pgm", roughMap(100, 100));
    write(path("big.stl"), "earlier");
    // Ignoring XFSZ makes a write past the limit fail with an error instead of killing the
    // program, and an ignored signal stays ignored in the program the shell starts. The limit of 8
    // blocks is 4096 or 8192 bytes, depending on the shell, far less than this mesh needs.
    const Outcome r = run("--mesh adaptive --format stl big.pgm", "trap '' XFSZ; ulimit -f 8; ");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "vardelo-export: Cannot write \"big.stl\": File too large\n");
    EXPECT_EQ(r.out, "");
    // The old content must survive whole, so the new file may take over the name only once it has
    // been written completely.
    EXPECT_EQ(read(path("big.stl")), "earlier");
    EXPECT_EQ(names(), (std::vector<std::string>{"big.pgm", "big.stl"}));
}

// On a terminal the bar shows the meshing, then the file.
TEST_F(MeshCli, DrawsAProgressBarForMeshingAndWriting)
{
    writeMap("relief.pgm", roughMap(30, 20));
    const std::string screen = path(".screen");
    // script runs the program on a pseudo-terminal, as a plain redirection would not count as one.
    // Its -e option passes on the program's exit status, which the check below needs. The paths
    // stand in single quotes, so they must not contain one themselves.
    const std::string command = "cd '" + folder.string() + "' && script -qec '" +
                                VARDELO_EXPORT_PROGRAM +
                                " --mesh adaptive relief.pgm' /dev/null >'" + screen + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string shown = read(screen);
    fs::remove(screen);
    // The text starts at the percent sign because the figure shown while meshing may vary. For the
    // file the bar must reach 100%.
    EXPECT_NE(shown.find("% relief.pgm (meshing)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("] 100% relief.obj"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Done...Save OBJ in relief.obj ("), std::string::npos) << shown;
}
