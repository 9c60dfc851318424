// The adaptive mesh written as binary STL tile by tile against the same
// mesh made whole and written at once: the same bytes, for any threads.
#include "testMaps.h"

#include "adaptive/adaptiveMesher.h"
#include "meshfile/streamedStl.h"
#include "output/byteSink.h"
#include "stl/meshStlBinaryWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {

struct StreamCase {
    const char *name;
    HeightField (*map)();
    double bound;
};

void PrintTo(const StreamCase &c, std::ostream *os) { *os << c.name; }

class StreamedStl : public testing::TestWithParam<StreamCase> {};

TEST_P(StreamedStl, MatchesTheWholeMeshByteForByteOnAnyThreads)
{
    const HeightField map = GetParam().map();
    StringSink whole;
    writeMeshStlBinary(meshAdaptive(map, {GetParam().bound, 1, {}}), whole);
    ASSERT_GT(whole.bytes.size(), 84u);
    for (const int threads : {1, 2, 7}) {
        SCOPED_TRACE(threads);
        StringSink streamed;
        const std::uint64_t facets =
            writeStreamedStlBinary(map, {GetParam().bound, threads, {}}, streamed);
        EXPECT_EQ(facets, (whole.bytes.size() - 84) / 50);
        // Compared whole, not by EXPECT_EQ on megabytes of text.
        EXPECT_TRUE(streamed.bytes == whole.bytes)
            << streamed.bytes.size() << " bytes against " << whole.bytes.size();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Maps, StreamedStl,
    testing::Values(
        StreamCase{"noisy", [] { return makeTestMap("noisy", 700, 530); }, 1},
        // Smooth ground merges tiles, which are meshed again as they are written.
        StreamCase{"smooth", [] { return makeTestMap("smooth", 900, 610); }, 2},
        StreamCase{"wide16", [] { return widened(makeTestMap("noisy", 520, 300)); }, 1},
        StreamCase{"blobs", [] { return withBlobs(makeTestMap("noisy", 700, 530), 0.3); }, 1},
        StreamCase{"border", [] { return withHoles(makeTestMap("smooth", 600, 400), "border"); },
                   1},
        // No bound in steps can be kept: every sample, the mesh made at once.
        StreamCase{"floatEverySample", [] { return makeTestMap("float", 90, 70); }, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StreamedStlFailure, ACancelledMeshStopsTheStream)
{
    const HeightField map = makeTestMap("noisy", 700, 530);
    StringSink sink;
    AdaptiveOptions options{1, 3, [](double done) {
                                if (done > 0.6)
                                    throw std::runtime_error("cancelled");
                            }};
    EXPECT_THROW(writeStreamedStlBinary(map, options, sink), std::runtime_error);
}

} // namespace
