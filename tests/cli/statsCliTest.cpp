// --stats: one line per file written, its triangles those of the file as
// an independent reader counts them.
#include "cliFixture.h"
#include "tests/support/meshFileReader.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

struct StatsCase {
    const char *name;
    const char *arguments;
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

    const Outcome r = run(std::string(GetParam().arguments) +
                          " --stats --format stl-binary --format obj relief.pgm");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::regex line(
        "Stats for (\\S+): read ([0-9.]+) s, mesh ([0-9.]+) s, write ([0-9.]+) s, "
        "([0-9,]+) triangles, peak memory ([0-9,]+) MB\n");
    std::vector<std::string> files;
    for (std::sregex_iterator at(r.out.begin(), r.out.end(), line), end; at != end; ++at) {
        const std::smatch &m = *at;
        files.push_back(m[1]);
        const std::string bytes = read(path(m[1]));
        const std::size_t triangles = m[1].str().ends_with(".stl")
                                          ? readStlBinaryFacets(bytes).size()
                                          : readObj(bytes).triangles.size();
        EXPECT_EQ(countOf(m[5]), triangles) << m[0];
        EXPECT_GT(countOf(m[6]), 0u) << m[0];
        for (int stage = 2; stage <= 4; ++stage)
            EXPECT_LT(std::stod(m[stage]), 60.0) << m[0];
    }
    EXPECT_EQ(files, (std::vector<std::string>{"relief_bin.stl", "relief.obj"})) << r.out;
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

INSTANTIATE_TEST_SUITE_P(Meshes, StatsCli,
                         testing::Values(StatsCase{"grid", ""},
                                         StatsCase{"gridSolid", "--solid"},
                                         StatsCase{"adaptive", "--mesh adaptive --max-error 20"},
                                         StatsCase{"adaptiveSolid",
                                                   "--solid --mesh adaptive --max-error 20"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Cli, WithoutStatsNoStatsLine)
{
    writePgm("flat.pgm", 3, 3, std::vector<std::uint8_t>(9, 40));
    const Outcome r = run("--format stl-binary flat.pgm");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("Stats"), std::string::npos) << r.out;
}

} // namespace
