// A binary STL asked for alone is written while it is meshed: the same
// file and Done line as when another format makes the whole mesh first.
#include "cliFixture.h"

#include <gtest/gtest.h>

namespace {

class StreamedCli : public Cli {
protected:
    void SetUp() override
    {
        Cli::SetUp();
        std::vector<std::uint8_t> grey(700 * 420);
        std::uint32_t seed = 3;
        for (std::size_t i = 0; i < grey.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            // Gentle slopes with a little noise: tiles merge and split.
            grey[i] = std::uint8_t((i % 700) / 4 + (i / 700) / 5 + (seed >> 30));
        }
        writePgm("relief.pgm", 700, 420, grey);
    }
};

TEST_F(StreamedCli, WritesTheBytesOfTheWholeMesh)
{
    for (const char *bound : {"--max-error 1", "--max-error 3%", "--mesh adaptive"}) {
        SCOPED_TRACE(bound);
        const Outcome whole =
            run(std::string(bound) + " --format stl-binary --format obj relief.pgm");
        ASSERT_EQ(whole.exitCode, 0) << whole.err;
        const std::string wholeBytes = read(path("relief_bin.stl"));
        for (const char *threads : {"1", "2", "7"}) {
            SCOPED_TRACE(threads);
            const Outcome streamed = run(std::string(bound) + " --threads " + threads +
                                         " --format stl-binary relief.pgm");
            ASSERT_EQ(streamed.exitCode, 0) << streamed.err;
            EXPECT_TRUE(read(path("relief_bin.stl")) == wholeBytes);
            // The Done line of the STL, as the whole mesh's run prints it.
            EXPECT_EQ(whole.out.substr(0, whole.out.find('\n') + 1), streamed.out);
        }
    }
}

TEST_F(StreamedCli, AMapWithoutASurfaceIsRefusedAsInTheWholeRunAndWritesNothing)
{
    // Every other sample no-data: no cell has four heights.
    std::vector<std::uint8_t> grey(12);
    for (std::size_t i = 0; i < grey.size(); ++i)
        grey[i] = (i % 4 + i / 4) % 2 ? 9 : 50;
    writePgm("void.pgm", 4, 3, grey);
    const std::string asked = "--mesh adaptive --nodata 9 void.pgm --format stl-binary";
    const Outcome whole = run(asked + " --format obj");
    const Outcome streamed = run(asked);
    EXPECT_EQ(streamed.exitCode, whole.exitCode);
    EXPECT_NE(streamed.exitCode, 0);
    EXPECT_EQ(streamed.err, whole.err);
    EXPECT_FALSE(std::filesystem::exists(path("void_bin.stl")));
}

TEST_F(StreamedCli, AFailedWriteKeepsTheEarlierFile)
{
    write(path("relief_bin.stl"), "earlier");
    const Outcome r =
        run("--mesh adaptive --format stl-binary relief.pgm", "trap '' XFSZ; ulimit -f 8; ");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "vardelo-export: Cannot write \"relief_bin.stl\": File too large\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read(path("relief_bin.stl")), "earlier");
    EXPECT_EQ(names(), (std::vector<std::string>{"relief.pgm", "relief_bin.stl"}));
}

} // namespace
