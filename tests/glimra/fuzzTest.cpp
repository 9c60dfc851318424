// A bounded random search over every export: random sizes, contents and
// parameters, distinct, shared and mismatched records. Nothing may crash,
// the input may not change, and no byte outside the output may be written.
#include "glimraHost.h"
#include "testRecord.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>

namespace {

// Every random decision of a run comes from one engine, so each draw shifts all later ones. Within
// one build, seed and call number identify a call; adding, removing or reordering a draw changes
// every call after it.
class RandomCalls {
public:
    explicit RandomCalls(uint32_t seed) : engine(seed) {}

    int integerParameter()
    {
        // Half of the draws come from this table, because the uniform range below rarely gives one
        // of these values and can't give the two ends of int32_t at all.
        static const int32_t edges[] = {0,
                                        1,
                                        -1,
                                        2,
                                        3,
                                        100,
                                        128,
                                        254,
                                        255,
                                        256,
                                        1000,
                                        std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max()};
        if (chance(0.5))
            return edges[below(std::size(edges))];
        return std::uniform_int_distribution<int32_t>(-300, 600)(engine);
    }

    float floatParameter()
    {
        // Holds both zeros, infinities and NaN. 1e-45f becomes the smallest subnormal float;
        // 1e-30f and 1e30f are ordinary values whose squares leave the float range, to zero and to
        // infinity.
        static const float edges[] = {0.0f,
                                      -0.0f,
                                      -1.0f,
                                      1.0f,
                                      1.5f,
                                      40.5f,
                                      1e-30f,
                                      1e30f,
                                      1e-45f,
                                      std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity(),
                                      std::numeric_limits<float>::quiet_NaN()};
        if (chance(0.4))
            return edges[below(std::size(edges))];
        return std::uniform_real_distribution<float>(-50.0f, 200.0f)(engine);
    }

    // Never below 1. About 30% of the sides are 1 to 4, where a filter's neighbourhood is larger
    // than the picture; about 7% (0.7 * 0.1) range up to 300, the rest up to 48, which keeps most
    // calls short.
    int size()
    {
        if (chance(0.3))
            return 1 + int(below(4));
        return 1 + int(below(chance(0.1) ? 300 : 48));
    }

    TestRecord picture(int width, int height)
    {
        TestRecord record(width, height);
        // Values 2 and 3 both reach the default case, so half of the pictures hold shapes, a
        // quarter noise and a quarter one colour.
        switch (below(4)) {
        case 0: // noise
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    record.at(x, y) = TFColor32(engine());
            break;
        case 1: // uniform
            record.fill(TFColor32(engine()));
            break;
        default: // shapes on a background
            record.fill(grey(uint8_t(below(2) * 40), uint8_t(engine())));
            for (int shapes = int(below(6)); shapes > 0; --shapes) {
                const double x = double(below(unsigned(width))),
                             y = double(below(unsigned(height)));
                const TFColor32 colour = TFColor32(engine());
                // Radius and end points may lead outside the picture; ring() and line() skip those
                // parts.
                if (chance(0.5))
                    record.ring(x, y, 1.0 + double(below(unsigned(width))), 1 + double(below(3)),
                                colour);
                else
                    record.line(x, y, double(below(unsigned(width))),
                                double(below(unsigned(height))), colour);
            }
        }
        return record;
    }

    bool chance(double p) { return std::bernoulli_distribution(p)(engine); }
    // Uniform in 0 to n - 1. n must be at least 1: with 0, n - 1 would wrap to the largest size_t.
    unsigned below(size_t n)
    {
        return unsigned(std::uniform_int_distribution<size_t>(0, n - 1)(engine));
    }

private:
    std::mt19937 engine;
};

void callRandomExport(RandomCalls &random, const TFImage *input, TFImage *output)
{
    const GlimraExports &g = glimra();
    switch (random.below(7)) {
    case 0: g.canny(input, output, random.integerParameter(), random.integerParameter()); break;
    case 1:
        // The fifth argument is 1 in half of the calls by choice; integerParameter() alone gives 1
        // in only about 4% of its draws.
        g.contours(input, output, random.integerParameter(), random.integerParameter(),
                   random.chance(0.5) ? 1 : random.integerParameter(), random.integerParameter());
        break;
    case 2: g.distTransform(input, output, random.integerParameter()); break;
    case 3: g.houghCircles(input, output); break;
    case 4: g.houghLines(input, output); break;
    case 5: {
        // The centre column lies inside the picture in 70% of the calls. The max keeps below()
        // from receiving 0.
        const int cx = random.chance(0.7) ? int(random.below(unsigned(std::max(input->width, 1))))
                                          : random.integerParameter();
        const int cy = random.chance(0.7) ? int(random.below(unsigned(std::max(input->height, 1))))
                                          : random.integerParameter();
        g.logPolar(input, output, cx, cy, random.floatParameter(), random.integerParameter());
        break;
    }
    default: g.sobel(input, output);
    }
}

TEST(GlimraFuzz, RandomCallsStayInsideTheirRecords)
{
    const uint32_t seed = 20261220;
    RandomCalls random(seed);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int calls = 0;
    // The clock is read between calls, so a slow machine tries fewer calls of the same sequence,
    // and one long call can overrun the three seconds.
    for (; calls < 20000 && std::chrono::steady_clock::now() < deadline; ++calls) {
        const int width = random.size();
        const int height = random.size();
        TestRecord input = random.picture(width, height);
        const TestRecord original = input;
        const bool shared = random.chance(0.2);
        // Drawn only for separate records, so about 8% of all calls (0.8 * 0.1) get an output with
        // its own random size.
        const bool mismatched = !shared && random.chance(0.1);
        TestRecord output(mismatched ? random.size() : width, mismatched ? random.size() : height,
                          0x5A5A5A5Au);
        // A copy of the record's size and pixel pointer, so that a filter changing these fields is
        // noticed even when input and output are shared.
        const TFImage inputFields = *input.get();

        if (shared) {
            callRandomExport(random, input.get(), input.get());
        } else {
            callRandomExport(random, input.get(), output.get());
            // Checked for separate records only; a shared record is overwritten by its own result.
            ASSERT_EQ(input, original) << "input changed, call " << calls << ", seed " << seed;
        }
        ASSERT_TRUE(input.guardsIntact()) << "call " << calls << ", seed " << seed;
        ASSERT_TRUE(output.guardsIntact()) << "call " << calls << ", seed " << seed;
        ASSERT_EQ(input.get()->width, inputFields.width);
        ASSERT_EQ(input.get()->height, inputFields.height);
        ASSERT_EQ(input.get()->pixels, inputFields.pixels);
        // The random output size can equal the input size by chance, and then writing is allowed.
        // Otherwise the call must leave the fill value in every pixel.
        if (mismatched && (output.width() != width || output.height() != height)) {
            ASSERT_EQ(output, TestRecord(output.width(), output.height(), 0x5A5A5A5Au));
        }
    }
}

} // namespace
