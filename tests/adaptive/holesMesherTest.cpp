// The adaptive mesher over maps with samples without a height: a table of
// hole patterns, maps and bounds, each mesh checked by brute force (valid
// cells covered once, none over a missing one, the bound at every covered
// sample, edges paired inside and on the outline outside) and the same
// bytes on 1, 2 and 7 threads.
#include "adaptive/adaptiveMesher.h"
#include "meshChecker.h"
#include "testMaps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TriangleMesh mesh(const HeightField &field, double bound, int threads)
{
    AdaptiveOptions options;
    options.maxError = bound;
    options.threads = threads;
    return meshAdaptive(field, options);
}

bool sameBytes(const TriangleMesh &a, const TriangleMesh &b)
{
    return a.vertices.size() == b.vertices.size() && a.triangles.size() == b.triangles.size() &&
           (a.vertices.empty() || std::memcmp(a.vertices.data(), b.vertices.data(),
                                              a.vertices.size() * sizeof(MeshVertex)) == 0) &&
           (a.triangles.empty() || std::memcmp(a.triangles.data(), b.triangles.data(),
                                               a.triangles.size() * sizeof(MeshTriangle)) == 0);
}

struct MapCase {
    const char *kind;
    int width, height;
};

// Several tiles each way, so holes cross tile sides and corners; one map
// smooth enough for tiles to merge beside the holed ones; one two cells
// high.
const MapCase kMaps[] = {{"noisy", 150, 140},
                         {"smooth", 300, 260},
                         {"float", 130, 70},
                         {"wide16", 70, 66},
                         {"noisy", 260, 3}};
const char *const kPatterns[] = {"blobs", "border", "single", "diagonal", "tiny", "lastCell"};
const double kBounds[] = {0, 1, 4, 1e9};

class HolesMesh : public testing::TestWithParam<std::tuple<const char *, MapCase, double>> {};

TEST_P(HolesMesh, CoversExactlyTheValidCellsOnAnyThreadCount)
{
    const auto [pattern, map, bound] = GetParam();
    const HeightField field = withHoles(makeTestMap(map.kind, map.width, map.height), pattern);
    const TriangleMesh one = mesh(field, bound, 1);
    EXPECT_EQ(checkMesh(field, one, bound), "");
    EXPECT_TRUE(sameBytes(one, mesh(field, bound, 2)));
    EXPECT_TRUE(sameBytes(one, mesh(field, bound, 7)));
    if (std::string(pattern) == "lastCell") {
        EXPECT_EQ(one.triangles.size(), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, HolesMesh,
                         testing::Combine(testing::ValuesIn(kPatterns), testing::ValuesIn(kMaps),
                                          testing::ValuesIn(kBounds)),
                         [](const auto &info) {
                             const MapCase &m = std::get<1>(info.param);
                             const double e = std::get<2>(info.param);
                             return std::string(std::get<0>(info.param)) + "_" + m.kind +
                                    std::to_string(m.width) + "x" + std::to_string(m.height) +
                                    "_e" +
                                    (e >= 1e9 ? std::string("huge") : std::to_string(int(e)));
                         });

TEST(AdaptiveHoles, AMaskWithEverySampleValidKeepsTheBytes)
{
    const HeightField plain = makeTestMap("noisy", 150, 140);
    EXPECT_TRUE(sameBytes(mesh(plain, 1, 2), mesh(withHoles(plain, "none"), 1, 2)));
}

TEST(AdaptiveHoles, AMapWithoutAValidCellGivesNoTriangles)
{
    for (const char *pattern : {"all", "diagonal"}) {
        HeightField field = withHoles(makeTestMap("noisy", 40, 30), "all");
        if (std::string(pattern) == "diagonal") {
            // Valid samples, but no four of them around a cell.
            for (int y = 0; y < field.height; ++y)
                for (int x = 0; x < field.width; ++x)
                    field.validity[field.index(x, y)] = (x + y) % 2;
        }
        const TriangleMesh result = mesh(field, 1, 2);
        EXPECT_TRUE(result.triangles.empty()) << pattern;
        EXPECT_EQ(checkMesh(field, result, 1), "") << pattern;
    }
}

TEST(AdaptiveHoles, BlobsOnABigMapStayWithinTheFullMapsTriangles)
{
    const HeightField full = makeTestMap("noisy", 520, 390);
    const HeightField holed = withBlobs(full, 0.3);
    const TriangleMesh result = mesh(holed, 1, 0);
    EXPECT_EQ(checkMesh(holed, result, 1), "");
    EXPECT_LE(result.triangles.size(), mesh(full, 1, 0).triangles.size());
}

TEST(AdaptiveHoles, AMaskOfTheWrongSizeIsRefused)
{
    HeightField field = makeTestMap("noisy", 20, 20);
    field.validity.assign(10, 1);
    EXPECT_THROW(mesh(field, 1, 1), std::invalid_argument);
}

} // namespace

namespace {

// The checker itself: a mesh over the holes, or one missing a valid cell,
// is caught.
TEST(AdaptiveHoles, CheckerRefusesMeshesThatMissOrCrossHoles)
{
    const HeightField plain = makeTestMap("noisy", 150, 140);
    const HeightField holed = withHoles(plain, "blobs");
    HeightField valid = plain;
    valid.validity.assign(plain.sampleCount(), 1);
    EXPECT_NE(checkMesh(holed, mesh(plain, 4, 1), 4), "");
    // The holed mesh against the same map with one more sample gone.
    HeightField fewer = holed;
    const TriangleMesh holedMesh = mesh(holed, 4, 1);
    fewer.validity[fewer.index(10, 10)] = 0;
    EXPECT_NE(checkMesh(fewer, holedMesh, 4), "");
    // The holed mesh against the full map: cells left uncovered.
    EXPECT_NE(checkMesh(valid, holedMesh, 4), "");
}

} // namespace
