/*
 * Gives heights to no-data samples, interpolated from valid ones or set to one constant, and
 * applies the run's choice between these and leaving holes. Each route starts with settleNoData,
 * which adds non-finite floats to the validity mask and throws when nothing is valid.
 * Interpolation works on a copy in doubles and in passes: gatherNeighbours accumulates weights and
 * sums, fillNoData divides them, and samples filled in one pass count as known in the next.
 * Results return at the map's own depth, and the mask is dropped last.
 */
#include "holes/noDataFill.h"

#include "holes/noDataSamples.h"
#include "holes/validCells.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

// The nearest valid sample met walking against one direction: steps taken
// (0 = none yet) and its value.
struct Nearest {
    std::uint32_t steps = 0;
    double value = 0;
};

// Adds, for every no-data sample, the weighted nearest valid sample along
// each of the eight directions. Each direction is one sweep that carries
// the nearest sample along from the sample before.
void gatherNeighbours(const HeightField &map, const std::vector<double> &values,
                      const std::vector<std::uint8_t> &known, std::vector<double> &weights,
                      std::vector<double> &sums)
{
    const int width = map.width, height = map.height;
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
            if (dc == 0 && dr == 0)
                continue;
            const double step = (dc != 0 && dr != 0) ? std::sqrt(2.0) : 1.0;
            // Rows in the order of dr, columns in the order of dc: the
            // sample one step back has always been visited.
            std::vector<Nearest> before(static_cast<std::size_t>(width)),
                current(static_cast<std::size_t>(width));
            for (int k = 0; k < height; ++k) {
                const int r = dr >= 0 ? k : height - 1 - k;
                for (int j = 0; j < width; ++j) {
                    const int c = dc >= 0 ? j : width - 1 - j;
                    const int pc = c - dc, pr = r - dr;
                    Nearest carried;
                    if (pc >= 0 && pc < width && pr >= 0 && pr < height) {
                        const std::size_t p = map.index(pc, pr);
                        // A known sample one step back restarts the count at 1, which hides
                        // whatever lies farther along the line.
                        if (known[p])
                            carried = {1, values[p]};
                        else {
                            // Along a row, the sample one step back was written earlier in this
                            // same row; in the other directions it belongs to the row finished
                            // before.
                            const Nearest &back =
                                dr == 0 ? current[std::size_t(pc)] : before[std::size_t(pc)];
                            if (back.steps)
                                carried = {back.steps + 1, back.value};
                        }
                    }
                    current[std::size_t(c)] = carried;
                    const std::size_t i = map.index(c, r);
                    if (!known[i] && carried.steps) {
                        // Valid samples of 10 one step left and 40 two steps right add weights 1
                        // and 0.25 and sums 10 and 10, giving 20 / 1.25 = 16. One diagonal step
                        // weighs 1/2.
                        const double d = carried.steps * step;
                        weights[i] += 1 / (d * d);
                        sums[i] += carried.value / (d * d);
                    }
                }
                std::swap(before, current);
            }
        }
}

// A filled value is a weighted mean of known ones, so it rounds to a level the sample type can
// hold. Known samples come back unchanged, as double holds them exactly.
template <class Sample>
void storeFilled(std::vector<Sample> &samples, const std::vector<double> &values, bool whole)
{
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = whole ? Sample(std::lround(values[i])) : Sample(values[i]);
}

// These are stored levels, not height units: 16-bit samples stay undivided, so storeFilled can
// write them straight back.
std::vector<double> rawSamples(const HeightField &map)
{
    std::vector<double> values(map.sampleCount());
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = map.depth == SampleDepth::U8    ? map.heights[i]
                    : map.depth == SampleDepth::U16 ? map.wide[i]
                                                    : map.real[i];
    return values;
}

} // namespace

void fillNoData(HeightField &map)
{
    settleNoData(map);
    if (!map.hasHoles())
        return;
    std::vector<double> values = rawSamples(map);
    std::vector<std::uint8_t> known = map.validity;
    std::vector<double> weights(values.size()), sums(values.size());
    // The loop ends because settleNoData leaves at least one valid sample, and each pass fills at
    // least the no-data samples next to known ones.
    for (bool missing = true; missing;) {
        std::fill(weights.begin(), weights.end(), 0.0);
        std::fill(sums.begin(), sums.end(), 0.0);
        gatherNeighbours(map, values, known, weights, sums);
        missing = false;
        // Every sample reached in this pass is filled from the known ones
        // only, so the order within a pass does not matter.
        std::vector<std::uint8_t> next = known;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (known[i])
                continue;
            if (weights[i] > 0)
                values[i] = sums[i] / weights[i], next[i] = 1;
            else
                missing = true;
        }
        known = std::move(next);
    }
    switch (map.depth) {
    case SampleDepth::U8: storeFilled(map.heights, values, true); break;
    case SampleDepth::U16: storeFilled(map.wide, values, true); break;
    case SampleDepth::F32: storeFilled(map.real, values, false); break;
    }
    map.validity.clear();
}

void setNoDataHeight(HeightField &map, double height)
{
    // The second test refuses a height such as 1e300, finite as a double but not as a float;
    // stored as infinity, it would count as no-data again.
    if (!std::isfinite(height) || !std::isfinite(float(height)))
        throw std::invalid_argument("the no-data height must be a finite number");
    settleNoData(map);
    if (!map.hasHoles())
        return;
    // A 16-bit map keeps 257 levels per height unit: height 10 becomes level 2570, while 0.5
    // becomes 128.5, which is not whole and forces the float map.
    const double level = map.depth == SampleDepth::U16 ? height * 257 : height;
    const double top = map.depth == SampleDepth::U8 ? 255 : 65535;
    const bool fits =
        map.depth != SampleDepth::F32 && level == std::floor(level) && level >= 0 && level <= top;
    if (map.depth != SampleDepth::F32 && !fits) {
        // The float heights are built aside, while the old samples and depth are still in place
        // for heightFloat to read.
        std::vector<float> real(map.sampleCount());
        for (int r = 0; r < map.height; ++r)
            for (int c = 0; c < map.width; ++c)
                real[map.index(c, r)] = map.heightFloat(c, r);
        map.real = std::move(real);
        map.heights.clear();
        map.wide.clear();
        map.depth = SampleDepth::F32;
    }
    for (std::size_t i = 0; i < map.validity.size(); ++i) {
        if (map.validity[i])
            continue;
        switch (map.depth) {
        case SampleDepth::U8: map.heights[i] = std::uint8_t(level); break;
        case SampleDepth::U16: map.wide[i] = std::uint16_t(level); break;
        case SampleDepth::F32: map.real[i] = float(height); break;
        }
    }
    map.validity.clear();
}

void applyNoDataChoice(HeightField &map, const NoDataChoice &choice)
{
    // Fill wins when both flags are set.
    if (choice.fill)
        fillNoData(map);
    else if (choice.constant)
        setNoDataHeight(map, choice.height);
    else
        settleNoData(map);
    // Only the route that leaves holes can fail here, since the other two clear the mask.
    if (map.hasHoles() && validCellCount(map) == 0)
        throw std::invalid_argument(
            "no cell of the map has a height at all four corners, so it has no surface");
}
