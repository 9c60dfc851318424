// The adaptive mesher over a table of maps and bounds, each mesh checked by
// brute force; then the promises around it: 16-bit maps, threads, budgets,
// narrow maps and bad bounds.
#include "adaptive/adaptiveMesher.h"
#include "meshChecker.h"
#include "testMaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <thread>

namespace {

struct MapCase {
    const char *kind;
    int width, height;
};

// Besides roomy maps there are the smallest map with a cell, strips two or three samples across,
// and sides just below, at and above 64 and 128.
const MapCase kMaps[] = {
    {"noisy", 150, 120},    {"smooth", 200, 170}, {"steps", 140, 100}, {"spike", 90, 80},
    {"constant", 100, 100}, {"random", 70, 60},   {"wide16", 50, 40},  {"float", 120, 90},
    {"noisy", 2, 2},        {"noisy", 3, 1000},   {"noisy", 1000, 3},  {"noisy", 63, 129},
    {"smooth", 64, 65},     {"noisy", 65, 64},    {"steps", 129, 66},  {"random", 130, 2},
};
// 0 demands an exact mesh, and 1e9 is wide enough that two triangles are expected for every map in
// the table.
const double kBounds[] = {0, 0.5, 1, 4, 1e9};

TriangleMesh mesh(const HeightField &field, double bound, int threads = 0)
{
    AdaptiveOptions options;
    options.maxError = bound;
    options.threads = threads;
    return meshAdaptive(field, options);
}

// Comparing bytes is stricter than ==, as 0.0 and -0.0 differ. The empty check comes first because
// data() may then be null, which memcmp must not be given.
template <typename T>
bool sameBytes(const std::vector<T> &a, const std::vector<T> &b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool sameBytes(const TriangleMesh &a, const TriangleMesh &b)
{
    return sameBytes(a.vertices, b.vertices) && sameBytes(a.triangles, b.triangles);
}

class MeshWithinBound : public testing::TestWithParam<std::tuple<MapCase, double>> {};

TEST_P(MeshWithinBound, PassesTheBruteForceCheck)
{
    const auto [map, bound] = GetParam();
    const HeightField field = makeTestMap(map.kind, map.width, map.height);
    const TriangleMesh result = mesh(field, bound);
    EXPECT_EQ(checkMesh(field, result, bound), "");
    const std::string kind = map.kind;
    // A flat map, or any map under a bound wider than its relief, needs just its rectangle cut
    // once along a diagonal.
    if (kind == "constant" || bound >= 1e9) {
        EXPECT_EQ(result.triangles.size(), 2u);
    }
    // Even without any error allowed, samples lying in their neighbours' plane can be dropped, so
    // this map must use fewer vertices than samples.
    if (bound == 0 && kind == "smooth") {
        EXPECT_LT(result.vertices.size(), field.sampleCount());
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, MeshWithinBound,
                         testing::Combine(testing::ValuesIn(kMaps), testing::ValuesIn(kBounds)),
                         [](const auto &info) {
                             const MapCase &m = std::get<0>(info.param);
                             // Test names must be unique and free of dots, so the bound is written
                             // in tenths: 0.5 becomes e5 and 4 becomes e40. 1e9 gets a word
                             // because ten times it does not fit an int.
                             const double e = std::get<1>(info.param);
                             return std::string(m.kind) + "_" + std::to_string(m.width) + "x" +
                                    std::to_string(m.height) + "_e" +
                                    (e >= 1e9 ? std::string("huge") : std::to_string(int(e * 10)));
                         });

TEST(AdaptiveMesher, SixteenBitLevelsGiveTheEightBitMesh)
{
    for (const char *kind : {"noisy", "steps", "random"}) {
        const HeightField bytes = makeTestMap(kind, 130, 97);
        const HeightField wide = widened(bytes);
        for (const double bound : {0.0, 0.5, 1.0, 4.0})
            EXPECT_TRUE(sameBytes(mesh(bytes, bound), mesh(wide, bound))) << kind << " " << bound;
    }
    // With holes too, whatever the missing samples hold; one sample off a
    // whole level keeps the map at 16 bits, and the mesh keeps it.
    HeightField holed = withHoles(makeTestMap("noisy", 130, 97), "blobs");
    HeightField wideHoled = widened(holed);
    wideHoled.validity = holed.validity;
    // 12345 is 48 * 257 + 9 and so no whole 8-bit level: if missing samples were looked at, this
    // map would no longer pass for its 8-bit twin.
    for (std::size_t i = 0; i < wideHoled.sampleCount(); ++i)
        if (!wideHoled.validity[i])
            wideHoled.wide[i] = 12345;
    EXPECT_TRUE(sameBytes(mesh(holed, 1.0), mesh(wideHoled, 1.0)));
    HeightField offLevel = widened(makeTestMap("noisy", 130, 97));
    // One step is 1/257 of a height unit. There is no 8-bit twin to compare with any more, so the
    // brute-force check judges the mesh.
    offLevel.wide[offLevel.index(60, 40)] += 1;
    EXPECT_EQ(checkMesh(offLevel, mesh(offLevel, 1.0), 1.0), "");
}

TEST(AdaptiveMesher, ThreadCountDoesNotChangeTheBytes)
{
    for (const char *kind : {"noisy", "smooth", "steps"}) {
        const HeightField field = makeTestMap(kind, 410, 333);
        for (const double bound : {0.5, 4.0}) {
            // The single-threaded mesh is the reference for both other counts.
            const TriangleMesh one = mesh(field, bound, 1);
            EXPECT_TRUE(sameBytes(one, mesh(field, bound, 2))) << kind << " " << bound;
            EXPECT_TRUE(sameBytes(one, mesh(field, bound, 7))) << kind << " " << bound;
        }
    }
}

// A map of over a million samples has its height range found slice by
// slice on several threads: a lone spike in the last slice must still
// count, or a huge bound would be clamped below it.
TEST(AdaptiveMesher, SpikeInALargeMapsLastSliceSetsItsRange)
{
    // The spike goes to index 990 * 1100 + 550 = 1089550 of 1100000, while the last of seven equal
    // slices would start near 942857.
    HeightField bytes = makeTestMap("constant", 1100, 1000);
    std::fill(bytes.heights.begin(), bytes.heights.end(), std::uint8_t(0));
    bytes.heights[std::size_t(990) * 1100 + 550] = 255;
    for (const HeightField &field : {bytes, widened(bytes)})
        for (const int threads : {1, 7}) {
            // The triangle count is what catches a missed spike: the bound clamped to a range of 0
            // would force extra triangles around it, and such a mesh would still pass checkMesh.
            const TriangleMesh huge = mesh(field, 1e9, threads);
            EXPECT_EQ(huge.triangles.size(), 2u) << threads;
            EXPECT_EQ(checkMesh(field, huge, 1e9), "") << threads;
        }
}

TEST(AdaptiveMesher, MapsNarrowerThanTwoGiveNoTriangles)
{
    // None of these maps has a cell, since one side is always below 2, however long the other is.
    for (const auto &[w, h] : {std::pair{1, 65536}, {65536, 1}, {1, 1}, {0, 0}, {0, 5}}) {
        HeightField field;
        field.width = w;
        field.height = h;
        field.heights.assign(field.sampleCount(), 9);
        const TriangleMesh result = mesh(field, 1);
        EXPECT_TRUE(result.vertices.empty() && result.triangles.empty()) << w << "x" << h;
    }
}

// A single band of 65535 cells, so the brute-force check stays cheap despite the width.
TEST(AdaptiveMesher, VeryWideMapIsMeshed)
{
    const HeightField field = makeTestMap("noisy", 65536, 2);
    EXPECT_EQ(checkMesh(field, mesh(field, 1), 1), "");
}

TEST(AdaptiveMesher, BadBoundsAreRefused)
{
    const HeightField field = makeTestMap("noisy", 20, 20);
    // -1e-300 would round to zero as a float, so the sign has to be tested on the double. NaN
    // fails every comparison, so a plain test for bound < 0 would let it through.
    for (const double bound : {-1.0, -1e-300, std::nan("")}) {
        EXPECT_THROW(mesh(field, bound), std::invalid_argument);
        AdaptiveOptions options;
        options.maxError = bound;
        EXPECT_THROW(meshAdaptiveWithin(field, 100, options), std::invalid_argument);
    }
    // A rectangle cannot be covered by one triangle, so a budget below 2 can never be met.
    EXPECT_THROW(meshAdaptiveWithin(field, 1, {}), std::invalid_argument);
    HeightField holed = makeTestMap("float", 20, 20);
    // The test marks no sample as missing, so the NaN itself has to be refused.
    holed.real[17] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(mesh(holed, 1), std::invalid_argument);
}

TEST(AdaptiveMesher, BudgetIsMetWithTheSmallestBoundFound)
{
    const HeightField field = makeTestMap("noisy", 200, 180);
    const std::size_t exact = mesh(field, 0).triangles.size();
    // The budgets run from the fewest triangles possible to the count of the exact mesh, for which
    // the bound found must be 0.
    for (const std::uint64_t budget :
         {std::uint64_t(2), std::uint64_t(900), std::uint64_t(12000), std::uint64_t(exact)}) {
        AdaptiveOptions options;
        // With no upper limit on the error, each of these budgets can be met.
        options.maxError = std::numeric_limits<double>::infinity();
        const AdaptiveResult result = meshAdaptiveWithin(field, budget, options);
        EXPECT_LE(result.mesh.triangles.size(), budget);
        EXPECT_EQ(checkMesh(field, result.mesh, result.maxError), "") << budget;
        if (budget == exact) {
            EXPECT_EQ(result.maxError, 0);
        } else if (budget > 2) { // a bound well below the one found would not fit
            // The factor 0.9 leaves room for a search that stops slightly above the smallest bound
            // that fits.
            EXPECT_GT(mesh(field, result.maxError * 0.9).triangles.size(), budget);
        }
    }
    // When even the largest bound allowed needs more, that bound's mesh.
    AdaptiveOptions strict;
    // The allowed error outranks the budget: the mesh returned may have more than 10 triangles.
    strict.maxError = 1;
    const AdaptiveResult over = meshAdaptiveWithin(field, 10, strict);
    EXPECT_EQ(over.maxError, 1);
    EXPECT_TRUE(sameBytes(over.mesh, mesh(field, 1)));
}

TEST(AdaptiveMesher, ProgressComesFromTheCallingThreadAndEndsAtOne)
{
    const HeightField field = makeTestMap("noisy", 300, 300);
    AdaptiveOptions options;
    options.threads = 4;
    const auto caller = std::this_thread::get_id();
    // Starting below the progress range lets the first call pass the order check, while a run
    // without any call fails the final comparison with 1.
    double last = -1;
    bool sameThread = true, rising = true;
    // The callback gathers its findings in flags, so a failure is reported once and not at each
    // call.
    options.progress = [&](double f) {
        sameThread = sameThread && std::this_thread::get_id() == caller;
        rising = rising && f >= last;
        last = f;
    };
    meshAdaptive(field, options);
    EXPECT_TRUE(sameThread);
    EXPECT_TRUE(rising);
    EXPECT_EQ(last, 1.0);
}

TEST(AdaptiveMesher, ProgressThatThrowsCancelsTheMesh)
{
    const HeightField field = makeTestMap("noisy", 300, 300);
    for (const int threads : {1, 4}) {
        AdaptiveOptions options;
        options.threads = threads;
        int calls = 0;
        options.progress = [&](double) {
            // At least three calls have to come, or nothing is thrown and the expectation below
            // fails. The exception must reach the caller with its type intact.
            if (++calls == 3)
                throw std::runtime_error("cancelled");
        };
        EXPECT_THROW(meshAdaptive(field, options), std::runtime_error) << threads;
        EXPECT_EQ(checkMesh(field, mesh(field, 1, threads), 1), "") << "the pool still works";
    }
}

} // namespace
