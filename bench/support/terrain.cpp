/*
 * Sums seven grids of random values, each twice as fine and half as strong as the one before, and
 * rounds the result to a byte per pixel. One generator fills the grids, coarsest first, so an
 * extra draw changes everything after it. The noise has its own generator, so both variants of a
 * seed share the same relief.
 */
#include "bench/support/terrain.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Value noise on a lattice, smoothstep-interpolated: one octave.
struct Lattice {
    int cells;
    std::vector<double> values;

    // Two points more than cells per side: at(1, 1) starts at index cells and still reads the next
    // one.
    Lattice(int cells, std::mt19937 &random)
        : cells(cells), values(std::size_t(cells + 2) * (cells + 2))
    {
        std::uniform_real_distribution<double> uniform(-1, 1);
        for (auto &v : values)
            v = uniform(random);
    }
    double at(double u, double v) const
    {
        const double x = u * cells, y = v * cells;
        const int i = std::min(int(x), cells), j = std::min(int(y), cells);
        const double fx = x - i, fy = y - j;
        // The weight is flat at both ends, so neighbouring cells join without a crease; 0.25
        // becomes 0.15625.
        const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        auto value = [&](int a, int b) { return values[std::size_t(b) * (cells + 2) + a]; };
        const double top = value(i, j) + (value(i + 1, j) - value(i, j)) * sx;
        const double bottom = value(i, j + 1) + (value(i + 1, j + 1) - value(i, j + 1)) * sx;
        return top + (bottom - top) * sy;
    }
};

} // namespace

HeightField makeTerrain(int size, bool noisy, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<Lattice> octaves;
    for (int cells = 4; cells <= 256; cells *= 2)
        octaves.emplace_back(cells, random);
    std::mt19937 noiseRandom(seed + 1);
    std::normal_distribution<double> noise(0, 1);

    HeightField field;
    field.width = field.height = size;
    field.heights.resize(field.sampleCount());
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = double(x) / size, v = double(y) / size;
            double h = 0, amplitude = 1;
            for (const Lattice &octave : octaves) {
                h += amplitude * octave.at(u, v);
                amplitude *= 0.5;
            }
            // The amplitudes sum to 127/64, so the level can leave 0 to 255 and is clamped below.
            double level = 127.5 + 100 * h;
            if (noisy)
                level += noise(noiseRandom);
            field.heights[field.index(x, y)] =
                std::uint8_t(std::clamp(std::lround(level), 0L, 255L));
        }
    return field;
}
