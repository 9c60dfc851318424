// Where sides must keep a vertex on a map with holes: the corners of every
// tile and of every valid-cell rectangle. A stretch of a lattice line
// between two neighbouring marks lies along one side of one rectangle or
// tile on either hand, so when every side is simplified in pieces between
// the marks it holds, the two hands agree on the stretch without talking.
#pragma once

#include "adaptive/borderSimplifier.h"
#include "adaptive/exactPredicate.h"
#include "adaptive/sampleGrid.h"
#include "adaptive/tileTriangulator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace adaptive {

class SideMarks {
public:
    // One bit a sample: marking is serial, reading from every thread.
    SideMarks(int width, int height)
        : m_width(width), m_bits((std::size_t(width) * std::size_t(height) + 63) / 64, 0)
    {}
    void mark(int x, int y)
    {
        const std::size_t i = std::size_t(y) * std::size_t(m_width) + std::size_t(x);
        m_bits[i >> 6] |= std::uint64_t(1) << (i & 63);
    }
    void markCorners(const TileRect &r)
    {
        mark(r.x0, r.y0);
        mark(r.x1, r.y0);
        mark(r.x0, r.y1);
        mark(r.x1, r.y1);
    }
    bool at(int x, int y) const
    {
        const std::size_t i = std::size_t(y) * std::size_t(m_width) + std::size_t(x);
        return (m_bits[i >> 6] >> (i & 63)) & 1;
    }

private:
    int m_width;
    std::vector<std::uint64_t> m_bits;
};

// The rectangle's side vertices in the order TileTriangulator walks them:
// each side cut at the marks strictly inside it, each piece simplified from
// its top or left end, the marks kept.
void markedSides(const SampleGrid &samples, const ErrorBound &bound, const SideMarks &marks,
                 const TileRect &rect, TileSides &sides, std::vector<std::pair<int, int>> &work);

} // namespace adaptive
