// What a typed file name and a map's size say about the file to come: the
// format its extension asks for, and the size it will roughly have, checked
// against files the real writers make.
#include "formats/formatOfPath.h"
#include "formats/outputSize.h"
#include "meshfile/meshFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>

namespace {

struct PathCase {
    const char *path;
    ExportFormat chosen;
    std::optional<ExportFormat> expected;
};

void PrintTo(const PathCase &c, std::ostream *out) { *out << c.path; }

class FormatOfPath : public testing::TestWithParam<PathCase> {};

TEST_P(FormatOfPath, FollowsTheExtension)
{
    const PathCase &c = GetParam();
    EXPECT_EQ(formatOfPath(c.path, c.chosen), c.expected);
}

using F = ExportFormat;
INSTANTIATE_TEST_SUITE_P(
    Paths, FormatOfPath,
    testing::Values(PathCase{"/tmp/x.glb", F::Obj, F::Glb}, PathCase{"x.GLB", F::Obj, F::Glb},
                    PathCase{"x.obj", F::Glb, F::Obj}, PathCase{"x.3mf", F::Ply, F::ThreeMf},
                    PathCase{"x.ply", F::Obj, F::Ply},
                    // Both STL formats write .stl: the chosen one stays, else ASCII.
                    PathCase{"x.stl", F::StlBinary, F::StlBinary},
                    PathCase{"x_bin.stl", F::Obj, F::StlAscii},
                    PathCase{"x.stl", F::Glb, F::StlAscii},
                    // Nothing a format writes: the caller keeps its choice.
                    PathCase{"x.mesh", F::Obj, std::nullopt}, PathCase{"x", F::Obj, std::nullopt},
                    PathCase{"/a.b/x", F::Obj, std::nullopt},
                    PathCase{"/tmp/.glb", F::Obj, std::nullopt}));

class EstimatedSize : public testing::TestWithParam<OutputFormat> {};

// A noisy map compresses little, so even 3MF's guess must hold.
TEST_P(EstimatedSize, WithinAThirdOfTheWrittenFile)
{
    const ExportFormat format = GetParam().id;
    HeightField map;
    map.width = 300;
    map.height = 200;
    map.heights.resize(map.sampleCount());
    std::mt19937 random(7);
    for (std::uint8_t &h : map.heights)
        h = std::uint8_t(random());
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("vardelo-size-" + std::to_string(::getpid()) + std::string(suffixOf(format)));
    MeshFileRequest request;
    request.format = format;
    request.source = "map.bmp";
    GridTables tables;
    exportMeshFile(request, map, path.string(), {}, tables);
    const double written = double(std::filesystem::file_size(path));
    std::filesystem::remove(path);
    const double estimated = double(estimatedGridFileBytes(format, map.width, map.height));
    EXPECT_GT(estimated, written * 2 / 3);
    EXPECT_LT(estimated, written * 4 / 3);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, EstimatedSize, testing::ValuesIn(kOutputFormats),
                         [](const auto &info) {
                             std::string name(info.param.cliName);
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return "f" + name;
                         });

TEST(EstimatedSize, GridCountsOfAMap)
{
    // 3 x 2 samples: 6 vertices, 4 triangles.
    EXPECT_EQ(estimatedGridFileBytes(ExportFormat::StlBinary, 3, 2), 84u + 4 * 50);
    EXPECT_EQ(estimatedGridFileBytes(ExportFormat::Glb, 3, 2), 6u * 28 + 4 * 12);
    EXPECT_EQ(estimatedGridFileBytes(ExportFormat::Obj, 0, 5), 0u);
    // 100,000 x 100,000 needs 64 bits.
    EXPECT_EQ(estimatedGridFileBytes(ExportFormat::StlBinary, 100000, 100000),
              84 + 50 * 2 * 99999ull * 99999ull);
}

} // namespace
