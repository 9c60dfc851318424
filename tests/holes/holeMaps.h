// Small maps with samples without a height, in the shapes a DEM has them:
// a blob inside, a gap along the border, one lone sample, cells touching
// only at a corner, NaN and infinite floats without a mask.
#pragma once

#include "heightfield/heightField.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct HoleMap {
    std::string name;
    HeightField map;
};

inline void PrintTo(const HoleMap &map, std::ostream *out) { *out << map.name; }

inline HeightField rampOf(int width, int height, SampleDepth depth)
{
    HeightField map;
    map.width = width, map.height = height, map.depth = depth;
    const std::size_t n = map.sampleCount();
    for (std::size_t i = 0; i < n; ++i) {
        const int c = int(i % std::size_t(width)), r = int(i / std::size_t(width));
        const int level = (c * 37 + r * 23) % 200 + 10;
        if (depth == SampleDepth::U8)
            map.heights.push_back(std::uint8_t(level));
        else if (depth == SampleDepth::U16)
            map.wide.push_back(std::uint16_t(level * 300 + 7));
        else
            map.real.push_back(float(level) * 0.75f - 40.0f);
    }
    return map;
}

// missing: the samples (column, row) without a height, given in the mask.
inline HeightField withHoles(HeightField map, const std::set<std::pair<int, int>> &missing)
{
    map.validity.assign(map.sampleCount(), 1);
    for (const auto &[c, r] : missing)
        map.validity[map.index(c, r)] = 0;
    return map;
}

inline std::vector<HoleMap> holeMaps()
{
    std::set<std::pair<int, int>> blob, border;
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 10; ++c)
            if ((c - 5) * (c - 5) + (r - 4) * (r - 4) <= 4)
                blob.insert({c, r});
    for (int r = 2; r < 4; ++r)
        border.insert({0, r});
    for (int c = 4; c < 7; ++c)
        border.insert({c, 0});
    HeightField floats = rampOf(5, 4, SampleDepth::F32);
    floats.real[floats.index(0, 0)] = std::numeric_limits<float>::quiet_NaN();
    floats.real[floats.index(3, 2)] = -std::numeric_limits<float>::infinity();
    return {
        {"BlobInside", withHoles(rampOf(10, 9, SampleDepth::U8), blob)},
        {"GapAlongTheBorder", withHoles(rampOf(7, 6, SampleDepth::U16), border)},
        {"OneMissingSample", withHoles(rampOf(5, 5, SampleDepth::F32), {{2, 2}})},
        // Cells (0, 0) and (1, 1) touch only at sample (1, 1).
        {"CellsTouchingAtACorner",
         withHoles(rampOf(6, 6, SampleDepth::U8), {{2, 0}, {0, 2}, {3, 3}})},
        {"NonFiniteFloats", floats},
    };
}

// Whether a sample has a height by the rule the files must follow: in the
// mask, and finite.
inline bool hasHeight(const HeightField &map, int c, int r)
{
    return map.valid(c, r) && std::isfinite(map.heightAt(c, r));
}
inline bool cellHasHeights(const HeightField &map, int c, int r)
{
    return hasHeight(map, c, r) && hasHeight(map, c + 1, r) && hasHeight(map, c, r + 1) &&
           hasHeight(map, c + 1, r + 1);
}
