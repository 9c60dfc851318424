#include "adaptive/triangleScan.h"

#include "adaptive/exactPredicate.h"

#include <algorithm>
#include <bit>
#include <type_traits>

#include <immintrin.h>

namespace adaptive {

namespace {

// Triangles whose bounding box holds at most this many samples are scanned
// over the whole box; larger ones row by row over the spans inside.
constexpr std::int64_t kBoxSamples = 48;
// 8-bit triangles up to this many strips of eight columns wide are
// scanned over their whole box, a vector a row in each strip.
constexpr std::int64_t kStrips = 4;

// An edge p -> q as a function of the sample: inside when >= 0. Along a row
// it falls by dy a column; from row to row it grows by dx.
struct Edge {
    std::int64_t dx, dy, atLeft; // atLeft: the value at (left, top)
    double inverse = 0;          // 1 / dy, for span estimates; set by spans()

    Edge(ScanVertex p, ScanVertex q, std::int64_t left, std::int64_t top)
        : dx(q.x - p.x), dy(q.y - p.y), atLeft(dx * (top - p.y) - dy * (left - p.x))
    {}
    // Small triangles never clip, so they skip the division.
    void spans() { inverse = dy != 0 ? 1.0 / double(dy) : 0; }

    // Narrows [lo, hi] (offsets from the left column) to where this row's
    // value - dy * offset >= 0: a float estimate, then an exact fix-up.
    void clip(std::int64_t value, std::int64_t &lo, std::int64_t &hi) const
    {
        if (dy == 0) {
            if (value < 0)
                hi = lo - 1;
            return;
        }
        // Truncation, not floor: the fix-up corrects the one-off either way.
        auto estimate = std::int64_t(double(value) * inverse);
        if (dy > 0) { // the last offset with value - dy * k >= 0
            while (value - dy * estimate < 0)
                --estimate;
            while (value - dy * (estimate + 1) >= 0)
                ++estimate;
            hi = std::min(hi, estimate);
        } else { // the first such offset
            ++estimate;
            while (value - dy * estimate < 0)
                ++estimate;
            while (value - dy * (estimate - 1) >= 0)
                --estimate;
            lo = std::max(lo, estimate);
        }
    }
};

// The worst |value + slope * k - area * row[k]| over a span, in 32 bits:
// safe when area * (largest sample) < 2^31, since every plane value inside
// the triangle lies between its corners' heights times the area. Built for
// AVX2 and for plain x86-64, chosen when the program loads.
template <typename Sample>
inline std::int32_t spanWorst(const Sample *row, std::int32_t count, std::int32_t value,
                              std::int32_t slope, std::int32_t area)
{
    std::int32_t worst = 0;
    for (std::int32_t k = 0; k < count; ++k) {
        const std::int32_t dev = value + slope * k - area * std::int32_t(row[k]);
        worst = std::max(worst, dev < 0 ? -dev : dev);
    }
    return worst;
}

#define ADAPTIVE_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))

ADAPTIVE_CLONES std::int32_t spanWorst(const std::uint8_t *row, std::int32_t count,
                                       std::int32_t value, std::int32_t slope, std::int32_t area)
{
    return spanWorst<std::uint8_t>(row, count, value, slope, area);
}
ADAPTIVE_CLONES std::int32_t spanWorst(const std::uint16_t *row, std::int32_t count,
                                       std::int32_t value, std::int32_t slope, std::int32_t area)
{
    return spanWorst<std::uint16_t>(row, count, value, slope, area);
}
ADAPTIVE_CLONES std::int32_t spanWorst(const std::int32_t *row, std::int32_t count,
                                       std::int32_t value, std::int32_t slope, std::int32_t area)
{
    return spanWorst<std::int32_t>(row, count, value, slope, area);
}

// Small 8-bit triangles at most 8 columns wide, their whole box in one AVX2
// vector a row: 32-bit lanes, each keeping its worst deviation and the
// first row reaching it, so the sample picked is the plain loop's (first in
// row order). The caller checks that every value fits 31 bits and that the
// 8-byte loads stay inside the map.
struct BoxPlane {
    std::int32_t value, slopeX, slopeY, area;
    std::int32_t edge[3], edgeRow[3], edgeColumn[3]; // at (left, top); per row; per column
};

// Every lane set to the largest (smallest) of the eight.
__attribute__((target("avx2"))) inline __m256i laneMax(__m256i v)
{
    v = _mm256_max_epi32(v, _mm256_permute2x128_si256(v, v, 1));
    v = _mm256_max_epi32(v, _mm256_shuffle_epi32(v, 0x4e));
    return _mm256_max_epi32(v, _mm256_shuffle_epi32(v, 0xb1));
}
__attribute__((target("avx2"))) inline __m256i laneMin(__m256i v)
{
    v = _mm256_min_epi32(v, _mm256_permute2x128_si256(v, v, 1));
    v = _mm256_min_epi32(v, _mm256_shuffle_epi32(v, 0x4e));
    return _mm256_min_epi32(v, _mm256_shuffle_epi32(v, 0xb1));
}

__attribute__((target("avx2"))) std::int64_t boxWorstAvx2(const std::uint8_t *first,
                                                          std::int64_t stride, int columns,
                                                          int rows, const BoxPlane &p, int &column,
                                                          int &row)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i value = _mm256_add_epi32(_mm256_set1_epi32(p.value),
                                     _mm256_mullo_epi32(_mm256_set1_epi32(p.slopeX), lane));
    __m256i edge[3], edgeStep[3];
    for (int i = 0; i < 3; ++i) {
        edge[i] = _mm256_sub_epi32(_mm256_set1_epi32(p.edge[i]),
                                   _mm256_mullo_epi32(_mm256_set1_epi32(p.edgeColumn[i]), lane));
        edgeStep[i] = _mm256_set1_epi32(p.edgeRow[i]);
    }
    // Columns past the box start far outside and stay there: an edge moves
    // by less than 2^22 over any box scanned here.
    edge[0] = _mm256_blendv_epi8(_mm256_set1_epi32(-(1 << 30)), edge[0],
                                 _mm256_cmpgt_epi32(_mm256_set1_epi32(columns), lane));
    const __m256i area = _mm256_set1_epi32(p.area), valueStep = _mm256_set1_epi32(p.slopeY),
                  one = _mm256_set1_epi32(1);
    __m256i best = _mm256_set1_epi32(-1), bestRow = _mm256_setzero_si256(),
            rowAt = _mm256_setzero_si256();
    for (int r = 0; r < rows; ++r) {
        const __m256i h = _mm256_cvtepu8_epi32(
            _mm_loadl_epi64(reinterpret_cast<const __m128i *>(first + r * stride)));
        const __m256i dev = _mm256_abs_epi32(_mm256_sub_epi32(value, _mm256_mullo_epi32(area, h)));
        // Any edge value below zero sets the sign bit of their OR: outside,
        // where the candidate becomes -1.
        const __m256i outside =
            _mm256_srai_epi32(_mm256_or_si256(_mm256_or_si256(edge[0], edge[1]), edge[2]), 31);
        const __m256i candidate = _mm256_or_si256(dev, outside);
        const __m256i better = _mm256_cmpgt_epi32(candidate, best);
        best = _mm256_max_epi32(best, candidate);
        bestRow = _mm256_blendv_epi8(bestRow, rowAt, better);
        value = _mm256_add_epi32(value, valueStep);
        for (int i = 0; i < 3; ++i)
            edge[i] = _mm256_add_epi32(edge[i], edgeStep[i]);
        rowAt = _mm256_add_epi32(rowAt, one);
    }
    const __m256i worst = laneMax(best);
    const __m256i rowsThere =
        _mm256_blendv_epi8(_mm256_set1_epi32(0x7fffffff), bestRow, _mm256_cmpeq_epi32(best, worst));
    const __m256i firstRow = laneMin(rowsThere);
    const unsigned lanes =
        unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(rowsThere, firstRow))));
    const std::int32_t found = _mm256_cvtsi256_si32(worst);
    if (found < 0)
        return -1;
    row = _mm256_cvtsi256_si32(firstRow);
    column = std::countr_zero(lanes);
    return found;
}

bool hasAvx2()
{
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

template <typename Sample>
ScanResult scan(const Sample *samples, std::int64_t stride, std::int64_t end, std::int64_t largest,
                const ScanVertex &a, const ScanVertex &b, const ScanVertex &c, const ScanBox &box)
{
    const Plane plane = planeOf(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z);
    ScanResult result;
    result.area = plane.area;
    // Twice-area 1 holds no sample but its corners (Pick's theorem).
    if (plane.area <= 1)
        return result;
    // Pairwise, so the compiler picks conditional moves: the corners' order
    // is random and a branch here would miss half the time.
    auto least = [](int u, int v) { return u < v ? u : v; };
    auto most = [](int u, int v) { return u < v ? v : u; };
    const std::int64_t top = most(box.y0, least(a.y, least(b.y, c.y)));
    const std::int64_t bottom = least(box.y1, most(a.y, most(b.y, c.y)));
    const std::int64_t left = most(box.x0, least(a.x, least(b.x, c.x)));
    const std::int64_t right = least(box.x1, most(a.x, most(b.x, c.x)));
    if (top > bottom || left > right)
        return result;
    Edge e0(a, b, left, top), e1(b, c, left, top), e2(c, a, left, top);
    std::int64_t rowBase =
        plane.base + plane.slopeY * (top - plane.y0) + plane.slopeX * (left - plane.x0);
    std::int64_t v0 = e0.atLeft, v1 = e1.atLeft, v2 = e2.atLeft;
    std::int64_t worst = -1, worstX = 0, worstY = 0;
    const std::int64_t width = right - left;
    const bool small = (width + 1) * (bottom - top + 1) <= kBoxSamples;
    if constexpr (std::is_same_v<Sample, std::uint8_t>) {
        const std::int64_t rows = bottom - top + 1;
        auto magnitude = [](std::int64_t v) { return v < 0 ? -v : v; };
        const std::int64_t strips = width / 8 + 1;
        const std::int64_t reach = magnitude(rowBase) + magnitude(plane.slopeX) * (8 * strips - 1) +
                                   magnitude(plane.slopeY) * rows;
        // Values within 2^30 and area * h within 2^30 keep every difference
        // inside 32 bits.
        const bool fits = reach < (std::int64_t(1) << 30) &&
                          plane.area * std::max<std::int64_t>(largest, 1) < (std::int64_t(1) << 30);
        if (strips <= kStrips && fits && bottom * stride + left + 8 * strips <= end && hasAvx2()) {
            // Strips of eight columns, left to right: a later strip wins
            // only with a larger deviation or an earlier row, as in the
            // plain loop's row order.
            result.deviation = -1;
            for (std::int64_t s = 0; s < strips; ++s) {
                const std::int64_t shift = 8 * s;
                const BoxPlane box{std::int32_t(rowBase + plane.slopeX * shift),
                                   std::int32_t(plane.slopeX),
                                   std::int32_t(plane.slopeY),
                                   std::int32_t(plane.area),
                                   {std::int32_t(v0 - e0.dy * shift),
                                    std::int32_t(v1 - e1.dy * shift),
                                    std::int32_t(v2 - e2.dy * shift)},
                                   {std::int32_t(e0.dx), std::int32_t(e1.dx), std::int32_t(e2.dx)},
                                   {std::int32_t(e0.dy), std::int32_t(e1.dy), std::int32_t(e2.dy)}};
                int column = 0, row = 0;
                const std::int64_t found = boxWorstAvx2(
                    samples + top * stride + left + shift, stride,
                    int(std::min<std::int64_t>(8, width + 1 - shift)), int(rows), box, column, row);
                if (found > result.deviation ||
                    (found == result.deviation && found >= 0 && top + row < result.y)) {
                    result.deviation = found;
                    result.x = int(left + shift + column);
                    result.y = int(top + row);
                }
            }
            return result;
        }
    }
    // Only the row spans need the divisions, so the vector path skips them.
    if (!small) {
        e0.spans();
        e1.spans();
        e2.spans();
    }
    const bool narrow = plane.area * std::max<std::int64_t>(largest, 1) < (std::int64_t(1) << 31);
    for (std::int64_t y = top; y <= bottom;
         ++y, rowBase += plane.slopeY, v0 += e0.dx, v1 += e1.dx, v2 += e2.dx) {
        const Sample *row = samples + y * stride + left;
        if (small) {
            std::int64_t value = rowBase, f0 = v0, f1 = v1, f2 = v2;
            for (std::int64_t k = 0; k <= width;
                 ++k, value += plane.slopeX, f0 -= e0.dy, f1 -= e1.dy, f2 -= e2.dy) {
                std::int64_t dev = value - plane.area * std::int64_t(row[k]);
                dev = dev < 0 ? -dev : dev;
                if ((f0 | f1 | f2) >= 0 && dev > worst) {
                    worst = dev;
                    worstX = left + k;
                    worstY = y;
                }
            }
            continue;
        }
        std::int64_t lo = 0, hi = width;
        e0.clip(v0, lo, hi);
        e1.clip(v1, lo, hi);
        e2.clip(v2, lo, hi);
        if (lo > hi)
            continue;
        std::int64_t value = rowBase + plane.slopeX * lo;
        if (narrow) {
            const std::int32_t rowWorst =
                spanWorst(row + lo, std::int32_t(hi - lo + 1), std::int32_t(value),
                          std::int32_t(plane.slopeX), std::int32_t(plane.area));
            if (rowWorst <= worst)
                continue;
            // The first sample reaching it, as the plain loop would pick.
            for (std::int64_t k = lo;; ++k, value += plane.slopeX) {
                const std::int64_t dev = value - plane.area * std::int64_t(row[k]);
                if ((dev < 0 ? -dev : dev) == rowWorst) {
                    worst = rowWorst;
                    worstX = left + k;
                    worstY = y;
                    break;
                }
            }
            continue;
        }
        for (std::int64_t k = lo; k <= hi; ++k, value += plane.slopeX) {
            std::int64_t dev = value - plane.area * std::int64_t(row[k]);
            dev = dev < 0 ? -dev : dev;
            if (dev > worst) {
                worst = dev;
                worstX = left + k;
                worstY = y;
            }
        }
    }
    result.deviation = worst;
    result.x = int(worstX);
    result.y = int(worstY);
    return result;
}

} // namespace

ScanResult scanTriangle(const SampleGrid &grid, const ScanVertex &a, const ScanVertex &b,
                        const ScanVertex &c, const ScanBox &box)
{
    const std::int64_t stride = grid.width(), end = stride * grid.height();
    switch (grid.depth()) {
    case SampleDepth::U8: return scan(grid.bytes(), stride, end, grid.largest(), a, b, c, box);
    case SampleDepth::U16: return scan(grid.words(), stride, end, grid.largest(), a, b, c, box);
    case SampleDepth::F32: return scan(grid.steps(), stride, end, grid.largest(), a, b, c, box);
    }
    return {};
}

} // namespace adaptive
