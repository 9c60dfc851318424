#include "adaptive/sampleGrid.h"

#include "parallel/threadPool.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace adaptive {

namespace {

// Float maps get up to 2^20 steps over their range: fine enough that the
// quantisation costs nothing visible, small enough for int64 planes.
constexpr int kFloatStepBits = 20;

// Lowest and highest sample by plain min and max over blocks of a fixed
// length, which the compiler vectorises; the standard minmax_element tracks
// positions and branches on every sample, a serial step as long as several
// tiles' meshing on a big map.
template <typename T>
std::pair<T, T> lowHigh(const T *values, std::size_t n)
{
    constexpr std::size_t kBlock = 64;
    T lo[kBlock], hi[kBlock];
    for (std::size_t k = 0; k < kBlock; ++k)
        lo[k] = hi[k] = n ? values[0] : T(0);
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock)
        for (std::size_t k = 0; k < kBlock; ++k) {
            lo[k] = std::min(lo[k], values[i + k]);
            hi[k] = std::max(hi[k], values[i + k]);
        }
    for (; i < n; ++i) {
        lo[0] = std::min(lo[0], values[i]);
        hi[0] = std::max(hi[0], values[i]);
    }
    return {*std::min_element(lo, lo + kBlock), *std::max_element(hi, hi + kBlock)};
}

// The same over slices on several threads: on a big map a serial pass is
// as long as the meshing of many tiles.
template <typename T>
std::pair<T, T> lowHigh(const T *values, std::size_t n, int threads)
{
    constexpr std::size_t kSlice = std::size_t(1) << 20;
    const std::size_t slices = (n + kSlice - 1) / kSlice;
    if (slices < 2)
        return lowHigh(values, n);
    std::vector<std::pair<T, T>> parts(slices);
    parallel::runTasks(
        slices, threads,
        [&](std::size_t i, int) {
            parts[i] = lowHigh(values + i * kSlice, std::min(kSlice, n - i * kSlice));
        },
        nullptr);
    std::pair<T, T> all = parts[0];
    for (const auto &[lo, hi] : parts) {
        all.first = std::min(all.first, lo);
        all.second = std::max(all.second, hi);
    }
    return all;
}

// Whether every valid sample is a whole 8-bit level times 257, as an 8-bit
// map saved at 16 bits is; the others are never read.
bool onlyWholeLevels(const std::uint16_t *words, const std::vector<std::uint8_t> &validity,
                     std::size_t n, int threads)
{
    constexpr std::size_t kSlice = std::size_t(1) << 20;
    const std::size_t slices = (n + kSlice - 1) / kSlice;
    std::vector<char> whole(slices, 1);
    parallel::runTasks(
        slices, threads,
        [&](std::size_t i, int) {
            const std::size_t end = std::min(n, (i + 1) * kSlice);
            bool all = true;
            for (std::size_t k = i * kSlice; k < end; ++k)
                all &= words[k] % 257 == 0 || (!validity.empty() && !validity[k]);
            whole[i] = all;
        },
        nullptr);
    return std::find(whole.begin(), whole.end(), 0) == whole.end();
}

} // namespace

// Such a map is meshed as its 8-bit levels: the same mesh, since the bound
// scales by 257 too, but in the byte paths, which take 32-bit and vector
// shortcuts that 16-bit heights are too large for.
void SampleGrid::narrowToLevels(const std::uint16_t *words, std::size_t n, int threads)
{
    m_levels.resize(n);
    constexpr std::size_t kSlice = std::size_t(1) << 20;
    parallel::runTasks((n + kSlice - 1) / kSlice, threads,
                       [&](std::size_t i, int) {
                           const std::size_t end = std::min(n, (i + 1) * kSlice);
                           for (std::size_t k = i * kSlice; k < end; ++k)
                               m_levels[k] = std::uint8_t(words[k] / 257);
                       },
                       nullptr);
    m_depth = SampleDepth::U8;
    m_bytes = m_levels.data();
    m_words = nullptr;
    m_stepsPerUnit = 1;
    const auto [lo, hi] = lowHigh(m_bytes, n, threads);
    m_range = hi - lo;
    m_largest = hi;
}

SampleGrid::SampleGrid(const HeightField &field, int threads)
    : m_width(field.width), m_height(field.height), m_depth(field.depth)
{
    const std::size_t n = field.sampleCount();
    switch (m_depth) {
    case SampleDepth::U8: {
        m_bytes = field.heights.data();
        const auto [lo, hi] = lowHigh(field.heights.data(), n, threads);
        m_range = hi - lo;
        m_largest = hi;
        break;
    }
    case SampleDepth::U16: {
        m_words = field.wide.data();
        m_stepsPerUnit = 257;
        const auto [lo, hi] = lowHigh(field.wide.data(), n, threads);
        m_range = hi - lo;
        m_largest = hi;
        if (onlyWholeLevels(field.wide.data(), field.validity, n, threads))
            narrowToLevels(field.wide.data(), n, threads);
        break;
    }
    case SampleDepth::F32: {
        // Samples without a height (NaN or a no-data value) take no part in
        // the range and sit at its bottom step: no mesh reaches them.
        auto valid = [&](std::size_t i) { return field.validity.empty() || field.validity[i]; };
        float lo = 0, hi = 0;
        bool first = true;
        for (std::size_t i = 0; i < n; ++i) {
            if (!valid(i))
                continue;
            const float v = field.real[i];
            if (!std::isfinite(v))
                throw std::invalid_argument(
                    "the height field holds a sample that is not a finite number");
            lo = first ? v : std::min(lo, v);
            hi = first ? v : std::max(hi, v);
            first = false;
        }
        const long double span = (long double)hi - lo;
        int exponent = 0;
        if (span > 0) {
            std::frexp(double(span), &exponent); // span < 2^exponent
            exponent = kFloatStepBits - exponent;
        }
        m_stepsPerUnit = std::ldexp(1.0L, exponent);
        m_steps.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            if (!valid(i)) {
                m_steps[i] = 0;
                continue;
            }
            // Scaling by a power of two is exact; the difference of two whole
            // numbers below 2^62 is too, so "lossless" is never a rounding.
            const long double mine = field.real[i] * m_stepsPerUnit, base = lo * m_stepsPerUnit;
            const long double whole = std::nearbyint(mine - base);
            m_steps[i] = std::int32_t(whole);
            m_lossless = m_lossless && mine == std::nearbyint(mine) &&
                         base == std::nearbyint(base) && std::fabs(mine) < 0x1p62L &&
                         std::fabs(base) < 0x1p62L;
            m_range = std::max<std::int64_t>(m_range, m_steps[i]);
        }
        m_largest = m_range;
        break;
    }
    }
}

bool SampleGrid::boundFor(double maxError, ErrorBound &bound) const
{
    // Fractions of a step in 1/65536ths, rounded down so the bound in steps
    // never exceeds the one asked for. A lossy quantisation moves a sample
    // and the surface through the vertices by half a step each at most;
    // the extra hundredth covers the rounding of the scaling itself.
    constexpr long double kFraction = 65536;
    long double steps = (long double)maxError * m_stepsPerUnit;
    if (!m_lossless)
        steps -= 1.01L;
    if (steps < 0)
        return false;
    steps = std::min(steps, (long double)m_range);
    bound.num = std::int64_t(std::floor(steps * kFraction));
    bound.den = std::int64_t(kFraction);
    return true;
}

} // namespace adaptive
