/*
 * Clears the validity of samples equal to a given value. The validity vector is created at the
 * first match, so a map without one keeps it empty, and marks from earlier calls survive.
 */
#include "heightfield/noDataMarks.h"

namespace {

template <class Sample, class Same>
void mark(HeightField &field, const std::vector<Sample> &samples, Same same)
{
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (same(samples[i])) {
            if (field.validity.empty())
                field.validity.assign(samples.size(), 1);
            field.validity[i] = 0;
        }
}

} // namespace

void markNoDataValue(HeightField &field, double value)
{
    switch (field.depth) {
    case SampleDepth::U8:
        mark(field, field.heights, [&](std::uint8_t s) { return s == value; });
        break;
    case SampleDepth::U16:
        mark(field, field.wide, [&](std::uint16_t s) { return s == value; });
        break;
    case SampleDepth::F32: {
        // Narrowed to match the stored precision: as a double, 0.1 equals no float sample.
        const float same = float(value);
        mark(field, field.real, [&](float s) { return s == same; });
        break;
    }
    }
}
