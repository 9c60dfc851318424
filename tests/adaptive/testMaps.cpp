/*
 * Generates height fields from a formula or a seeded generator and cuts holes into them for the
 * mesh tests. A map is filled first, in the one sample array its depth uses; the hole makers then
 * take it by value, give it a mask with every sample valid and clear samples one by one. Clearing
 * goes through one bounds-checked helper, so a shape may hang over the map's sides, and that
 * helper's return value is what lets a wanted share of missing samples be counted.
 */
#include "testMaps.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

namespace {

// Stays between 28 and 228 (128 less or plus 70 and 30), so rounding it to a byte does not clip.
double relief(int x, int y, int width, int height)
{
    // A divisor of at least 1 keeps a map one sample wide or high from dividing zero by zero.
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
    // Rounds before it clamps, so noise that leaves the byte range saturates (255.7 becomes 255)
    // instead of wrapping to a dark sample.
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
            // For steps, a relief of 130 at x 0, y 0 drops to floor(3.25) * 40 = 120 and gains 60
            // because 0 % 3 is 0, giving 180.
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

HeightField widened(const HeightField &bytes)
{
    HeightField f;
    f.width = bytes.width;
    f.height = bytes.height;
    f.depth = SampleDepth::U16;
    f.wide.resize(bytes.sampleCount());
    // 257 * 255 is 65535, so the full byte range spreads over the full 16-bit range.
    for (std::size_t i = 0; i < f.wide.size(); ++i)
        f.wide[i] = std::uint16_t(bytes.heights[i] * 257);
    return f;
}

namespace {

// 1 when the sample lost its height now.
std::size_t clear(HeightField &f, int x, int y)
{
    // A sample outside the map or already missing gives 0, so overlapping blobs count it once. The
    // mask must have its full size before this runs.
    if (x < 0 || y < 0 || x >= f.width || y >= f.height || !f.validity[f.index(x, y)])
        return 0;
    f.validity[f.index(x, y)] = 0;
    if (f.depth == SampleDepth::F32)
        f.real[f.index(x, y)] = std::nanf("");
    return 1;
}

// A disc whose radius wobbles with the angle, so its outline is no circle.
std::size_t blob(HeightField &f, double cx, double cy, double radius, std::mt19937 &random)
{
    std::size_t cleared = 0;
    std::uniform_real_distribution<double> phase(0, 6.283);
    const double p1 = phase(random), p2 = phase(random);
    // The wobble reaches at most 1.45 times the radius, so 1.5 times and one sample more contain
    // the disc despite the truncated centre.
    const int reach = int(radius * 1.5) + 1;
    for (int y = int(cy) - reach; y <= int(cy) + reach; ++y)
        for (int x = int(cx) - reach; x <= int(cx) + reach; ++x) {
            const double a = std::atan2(y - cy, x - cx);
            const double r =
                radius * (1 + 0.3 * std::sin(3 * a + p1) + 0.15 * std::sin(5 * a + p2));
            if (std::hypot(x - cx, y - cy) <= r)
                cleared += clear(f, x, y);
        }
    return cleared;
}

} // namespace

HeightField withHoles(HeightField f, const std::string &pattern, std::uint32_t seed)
{
    f.validity.assign(f.sampleCount(), 1);
    std::mt19937 random(seed);
    const int w = f.width, h = f.height;
    if (pattern == "blobs") {
        blob(f, w * 0.3, h * 0.4, std::min(w, h) * 0.15, random);
        blob(f, w * 0.7, h * 0.6, std::min(w, h) * 0.1, random);
    } else if (pattern == "border") {
        blob(f, 0, h * 0.5, std::min(w, h) * 0.2, random);
        blob(f, w - 1, h - 1, std::min(w, h) * 0.25, random);
        for (int x = w / 3; x < w / 2; ++x)
            clear(f, x, 0);
    } else if (pattern == "single") {
        clear(f, w / 2, h / 2);
    } else if (pattern == "diagonal") {
        // On a 100 by 100 map the last k gives 99 * 99 / 100 = 98, so the far corner keeps its
        // height.
        for (int k = 0; k < std::max(w, h); ++k)
            clear(f, k * (w - 1) / std::max(w, h), k * (h - 1) / std::max(w, h));
    } else if (pattern == "tiny") {
        std::uniform_int_distribution<int> column(0, w - 1), row(0, h - 1);
        for (std::size_t k = 0; k < f.sampleCount() / 40; ++k)
            clear(f, column(random), row(random));
    } else if (pattern == "lastCell") {
        // Needs at least 3 samples each way, or w / 2 + 1 falls off the map and no whole cell is
        // left.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((x != w / 2 && x != w / 2 + 1) || (y != h / 2 && y != h / 2 + 1))
                    clear(f, x, y);
    } else if (pattern == "all") {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                clear(f, x, y);
    } else if (pattern != "none") {
        throw std::invalid_argument("unknown hole pattern " + pattern);
    }
    return f;
}

HeightField withBlobs(HeightField f, double share, std::uint32_t seed)
{
    f.validity.assign(f.sampleCount(), 1);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> column(0, f.width - 1), row(0, f.height - 1),
        size(8, 40);
    const auto target = std::size_t(share * double(f.sampleCount()));
    std::size_t missing = 0;
    // Only newly missing samples count, so the loop stops less than one blob past the target; a
    // share above 1 could never be reached.
    while (missing < target)
        missing += blob(f, column(random), row(random), size(random), random);
    return f;
}
