#include "holes/noDataSamples.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace {

bool nonFinite(float h) { return !std::isfinite(h); }

void markNonFinite(HeightField &map)
{
    if (map.depth != SampleDepth::F32)
        return;
    const auto bad = nonFinite;
    if (std::none_of(map.real.begin(), map.real.end(), bad))
        return;
    // An existing mask is kept, so its no-data entries add to the non-finite ones.
    if (map.validity.empty())
        map.validity.assign(map.sampleCount(), 1);
    for (std::size_t i = 0; i < map.real.size(); ++i)
        if (bad(map.real[i]))
            map.validity[i] = 0;
}

// Samples 7, 3 and 5 with the 3 invalid become 7, 5, 5. The flag lets the first valid sample
// replace the initial zero, which would otherwise beat every positive height.
template <class Sample>
void standIn(std::vector<Sample> &samples, const std::vector<std::uint8_t> &validity)
{
    bool any = false;
    Sample lowest{};
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (validity[i] && (!any || samples[i] < lowest))
            lowest = samples[i], any = true;
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (!validity[i])
            samples[i] = lowest;
}

} // namespace

void settleNoData(HeightField &map)
{
    // Marking comes first, so standIn never compares a NaN.
    markNonFinite(map);
    if (!map.hasHoles())
        return;
    const auto valid = std::size_t(std::count_if(map.validity.begin(), map.validity.end(),
                                                 [](std::uint8_t v) { return v != 0; }));
    if (valid == 0)
        throw std::invalid_argument("no sample of the map has a height (all " +
                                    std::to_string(map.sampleCount()) + " are no-data)");
    if (valid == map.sampleCount()) {
        map.validity.clear();
        return;
    }
    switch (map.depth) {
    case SampleDepth::U8: standIn(map.heights, map.validity); break;
    case SampleDepth::U16: standIn(map.wide, map.validity); break;
    case SampleDepth::F32: standIn(map.real, map.validity); break;
    }
}

bool hasNoData(const HeightField &map)
{
    return map.hasHoles() || (map.depth == SampleDepth::F32 &&
                              std::any_of(map.real.begin(), map.real.end(), nonFinite));
}
