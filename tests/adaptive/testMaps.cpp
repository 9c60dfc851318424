/*
 * Builds small synthetic height fields by name: a sine relief, plain, noised or cut into terraces,
 * and flat, single-spike and random maps. The kind decides both the sample depth and the one array
 * that gets filled; the 16-bit and float kinds return early and the others share the byte loop.
 * Random values are drawn from a generator started with the caller's seed, so equal arguments
 * repeat the map.
 */
#include "testMaps.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

namespace {

// Coordinates are scaled to 0..1, so the shape stretches with the map. The result stays within
// 28..228, and the max keeps a map one sample wide from dividing by zero.
double relief(int x, int y, int width, int height)
{
    const double u = double(x) / std::max(width - 1, 1), v = double(y) / std::max(height - 1, 1);
    return 128 + 70 * std::sin(5.1 * u + 1.3) * std::cos(3.7 * v - 0.4) + 30 * std::sin(11 * u * v);
}

} // namespace

HeightField makeTestMap(const std::string &kind, int width, int height, std::uint32_t seed)
{
    HeightField f;
    f.width = width;
    f.height = height;
    const std::size_t n = f.sampleCount();
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 1);
    // Rounds before clamping, so noise beyond either end sticks at 0 or 255 and does not wrap
    // round.
    auto level = [](double v) { return std::uint8_t(std::clamp(std::lround(v), 0L, 255L)); };
    if (kind == "wide16") {
        f.depth = SampleDepth::U16;
        f.wide.resize(n);
        for (auto &s : f.wide)
            s = std::uint16_t(random());
        return f;
    }
    if (kind == "float") {
        f.depth = SampleDepth::F32;
        f.real.resize(n);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                f.real[f.index(x, y)] =
                    float(relief(x, y, width, height) / 7 + 0.05 * noise(random));
        return f;
    }
    f.heights.resize(n);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t &s = f.heights[f.index(x, y)];
            const double r = relief(x, y, width, height);
            // For steps, a relief of 130 drops to the terrace at 120, and every third diagonal
            // band of 9 x 13 patches is raised by 60, here to 180.
            if (kind == "noisy")
                s = level(r + noise(random));
            else if (kind == "smooth")
                s = level(r);
            else if (kind == "steps")
                s = level(std::floor(r / 40) * 40 + ((x / 9 + y / 13) % 3 == 0 ? 60 : 0));
            else if (kind == "spike")
                s = (x == width / 3 && y == height / 2) ? 250 : 20;
            else if (kind == "constant")
                s = 93;
            else if (kind == "random")
                s = std::uint8_t(random());
            else
                throw std::invalid_argument("no test map of kind " + kind);
        }
    return f;
}

// Reads the byte array, so the input must be an 8-bit map. 255 becomes 65535 and 93 becomes 23901.
HeightField widened(const HeightField &bytes)
{
    HeightField f;
    f.width = bytes.width;
    f.height = bytes.height;
    f.depth = SampleDepth::U16;
    f.wide.resize(bytes.sampleCount());
    for (std::size_t i = 0; i < f.wide.size(); ++i)
        f.wide[i] = std::uint16_t(bytes.heights[i] * 257);
    return f;
}
