// vardelo-export under an address-space cap, as a shared build host or a
// container sets one: it either writes the file or says it ran out of
// memory with its usual failure status, never aborts, and leaves nothing
// half-written beside the output.
#include "cliFixture.h"
#include "tests/support/sanitizerBuild.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace fs = std::filesystem;

namespace {

using Cap = std::tuple<int, std::string, std::string>; // megabytes, format, mesh

class MemoryCap : public Cli, public testing::WithParamInterface<Cap> {};

TEST_P(MemoryCap, WritesTheFileOrSaysItRanOutOfMemory)
{
    if (sanitizerBuild())
        GTEST_SKIP() << "the sanitizer reserves more address space than any cap leaves";
    const auto &[megabytes, format, mesh] = GetParam();
    fs::copy_file(fs::path(VARDELO_SAMPLES_DIR) / "relief.bmp", path("relief.bmp"));
    const std::string output = "model." + format;
    const Outcome r =
        run("--format " + format + " --mesh " + mesh + " --output " + output + " relief.bmp",
            "ulimit -v " + std::to_string(megabytes * 1000) + " && ");
    EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
    if (r.exitCode == 0) {
        EXPECT_GT(fs::file_size(path(output)), 0u);
        EXPECT_EQ(names(), (std::vector<std::string>{output, "relief.bmp"}));
    } else {
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("vardelo-export: Cannot "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("out of memory"), std::string::npos) << r.err;
        EXPECT_EQ(names(), std::vector<std::string>{"relief.bmp"});
    }
}

INSTANTIATE_TEST_SUITE_P(, MemoryCap,
                         testing::Combine(testing::Values(300, 400, 500, 700, 1000),
                                          testing::Values("3mf", "glb"),
                                          testing::Values("grid", "adaptive")),
                         [](const auto &info) {
                             return std::to_string(std::get<0>(info.param)) + "MB_" +
                                    std::get<1>(info.param) + "_" + std::get<2>(info.param);
                         });

} // namespace
