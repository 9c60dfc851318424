// The tile triangulator's queue of triangles over the bound, worst first.
// Buckets keyed by the upper bits of the float error (sign, exponent and
// four mantissa bits: about 6 % apart), last in first out inside a bucket;
// stale entries are recognised by their stamp. O(1) per push and pop, and
// the same meshes as an exact heap within that 6 %.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

namespace adaptive {

class ErrorQueue {
public:
    struct Entry {
        std::int32_t triangle;
        std::uint32_t stamp;
    };

    ErrorQueue() : m_buckets(kBuckets) {}

    void clear()
    {
        for (int b = 0; b <= m_top; ++b)
            m_buckets[std::size_t(b)].clear();
        m_top = -1;
    }

    // error > 0 and finite.
    void push(float error, Entry entry)
    {
        const int bucket = int(std::bit_cast<std::uint32_t>(error) >> kShift);
        m_buckets[std::size_t(bucket)].push_back(entry);
        if (bucket > m_top)
            m_top = bucket;
    }

    bool pop(Entry &entry)
    {
        while (m_top >= 0 && m_buckets[std::size_t(m_top)].empty())
            --m_top;
        if (m_top < 0)
            return false;
        auto &bucket = m_buckets[std::size_t(m_top)];
        entry = bucket.back();
        bucket.pop_back();
        return true;
    }

private:
    static constexpr int kShift = 19;
    static constexpr int kBuckets = 1 << (32 - kShift);
    std::vector<std::vector<Entry>> m_buckets;
    int m_top = -1;
};

} // namespace adaptive
