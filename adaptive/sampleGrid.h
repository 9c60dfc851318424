// The height field as integer height steps, the only heights the mesher's
// tests see: 8-bit levels and 16-bit samples as they are (a 16-bit map of
// whole levels times 257 as those levels), floats quantised to a
// power-of-two fixed point over their range.
#pragma once

#include "adaptive/exactPredicate.h"
#include "heightfield/heightField.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace adaptive {

class SampleGrid {
public:
    // Throws std::invalid_argument for a float map holding NaN or infinity.
    // An integer map's range is found on up to `threads` threads.
    explicit SampleGrid(const HeightField &field, int threads = 1);
    // bytes() may point into the grid itself.
    SampleGrid(const SampleGrid &) = delete;
    SampleGrid &operator=(const SampleGrid &) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    SampleDepth depth() const { return m_depth; }
    const std::uint8_t *bytes() const { return m_bytes; }
    const std::uint16_t *words() const { return m_words; }
    const std::int32_t *steps() const { return m_steps.data(); }

    std::int64_t at(std::size_t index) const
    {
        switch (m_depth) {
        case SampleDepth::U8: return m_bytes[index];
        case SampleDepth::U16: return m_words[index];
        case SampleDepth::F32: return m_steps[index];
        }
        return 0;
    }
    std::int64_t at(int column, int row) const
    {
        return at(std::size_t(row) * std::size_t(m_width) + std::size_t(column));
    }

    // The largest sample, in steps (>= 0).
    std::int64_t largest() const { return m_largest; }
    // Largest minus smallest sample, in steps.
    std::int64_t range() const { return m_range; }
    double rangeInUnits() const { return double(m_range / m_stepsPerUnit); }
    // Steps per height unit, so that errors used as priorities are the same
    // numbers for an 8-bit map and its 16-bit copy.
    double stepsPerUnit() const { return double(m_stepsPerUnit); }

    // The bound in steps that keeps every real sample within maxError height
    // units of the surface through the real vertex heights. False when no
    // bound in steps can promise that (a float map whose quantisation loses
    // more than maxError): the caller then keeps every sample.
    bool boundFor(double maxError, ErrorBound &bound) const;

private:
    void narrowToLevels(const std::uint16_t *words, std::size_t n, int threads);

    int m_width = 0, m_height = 0;
    SampleDepth m_depth = SampleDepth::U8;
    const std::uint8_t *m_bytes = nullptr;
    const std::uint16_t *m_words = nullptr;
    std::vector<std::int32_t> m_steps;
    std::vector<std::uint8_t> m_levels; // a 16-bit map of whole 8-bit levels, as those
    std::int64_t m_range = 0, m_largest = 0;
    long double m_stepsPerUnit = 1; // 1, 257 or a power of two
    bool m_lossless = true;         // every float is exactly a whole step
};

} // namespace adaptive
