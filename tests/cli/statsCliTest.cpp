// --stats: one line per file written, its triangles those of the file as
// an independent reader counts them.
#include "cliFixture.h"
#include "tests/support/meshFileReader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct StatsCase {
    const char *name;
    const char *arguments;
    std::vector<std::string> files; // in the order written
    bool streamed = false;          // meshed and written in one pass
};

void PrintTo(const StatsCase &c, std::ostream *os) { *os << c.name; }

class StatsCli : public Cli, public testing::WithParamInterface<StatsCase> {};

std::size_t countOf(std::string digits)
{
    std::erase(digits, ',');
    return std::stoul(digits);
}

TEST_P(StatsCli, EachFileGetsALineWithItsOwnTriangles)
{
    std::vector<std::uint8_t> grey(31 * 23);
    std::uint32_t seed = 7;
    for (auto &g : grey)
        g = std::uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    writePgm("relief.pgm", 31, 23, grey);

    const Outcome r = run(std::string(GetParam().arguments) + " --stats relief.pgm");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> files;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("Stats for "))
            continue;
        // "Stats for F: read T s, mesh T s, write T s, N triangles, peak memory M MB", or
        // "mesh and write T s (streamed)" for the two stages of a streamed file.
        const std::size_t colon = line.find(": read ");
        ASSERT_NE(colon, std::string::npos) << line;
        const std::string file = line.substr(10, colon - 10);
        files.push_back(file);
        const bool streamed = line.find(" s, mesh and write ") != std::string::npos &&
                              line.find(" s (streamed), ") != std::string::npos;
        EXPECT_EQ(streamed, GetParam().streamed) << line;
        EXPECT_TRUE(streamed || (line.find(" s, mesh ") != std::string::npos &&
                                 line.find(" s, write ") != std::string::npos))
            << line;
        const std::size_t count = line.rfind(", ", line.find(" triangles, peak memory "));
        ASSERT_NE(count, std::string::npos) << line;
        const std::string bytes = read(path(file));
        const std::size_t triangles = file.ends_with(".stl") ? readStlBinaryFacets(bytes).size()
                                                             : readObj(bytes).triangles.size();
        EXPECT_EQ(countOf(line.substr(count + 2, line.find(' ', count + 2) - count - 2)), triangles)
            << line;
        EXPECT_TRUE(line.ends_with(" MB")) << line;
        EXPECT_GT(countOf(line.substr(line.rfind("memory ") + 7)), 0u) << line;
    }
    EXPECT_EQ(files, GetParam().files) << r.out;
    // Each stats line follows its file's Done line.
    for (const std::string &file : files) {
        const std::size_t at = r.out.find("Stats for " + file);
        ASSERT_GT(at, 0u);
        const std::size_t begin = r.out.rfind('\n', at - 2);
        const std::string before =
            r.out.substr(begin == std::string::npos ? 0 : begin + 1, at - 1 - (begin + 1));
        EXPECT_NE(before.find(file), std::string::npos) << r.out;
        EXPECT_FALSE(before.starts_with("Stats")) << r.out;
    }
}

const std::vector<std::string> kTwoFiles{"relief_bin.stl", "relief.obj"};
const char *const kTwoFormats = "--format stl-binary --format obj ";

INSTANTIATE_TEST_SUITE_P(
    Meshes, StatsCli,
    testing::Values(
        StatsCase{"grid", kTwoFormats, kTwoFiles},
        StatsCase{"gridSolid", "--solid --format stl-binary --format obj", kTwoFiles},
        StatsCase{"adaptive", "--mesh adaptive --max-error 20 --format stl-binary --format obj",
                  kTwoFiles},
        StatsCase{"adaptiveSolid",
                  "--solid --mesh adaptive --max-error 20 --format stl-binary --format obj",
                  kTwoFiles},
        // A binary STL alone is meshed and written in one pass.
        StatsCase{"streamed",
                  "--mesh adaptive --max-error 20 --format stl-binary",
                  {"relief_bin.stl"},
                  true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Cli, WithoutStatsNoStatsLine)
{
    writePgm("flat.pgm", 3, 3, std::vector<std::uint8_t>(9, 40));
    const Outcome r = run("--format stl-binary flat.pgm");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("Stats"), std::string::npos) << r.out;
}

} // namespace
