#include "kestrov/bilateralLevels.h"

#include "kestrov/parallelFor.h"
#include "kestrov/targetClones.h"
#include "kestrov/vectorMath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace kestrov {

namespace {

// A pair of the direct sum, taken once for both pixels: q = p + (dy, dx)
// after p in reading order, and their spatial weight.
struct Pair {
    int dy = 0, dx = 0;
    double spatial = 0.0;
};

// The neighbours left out of the sum weigh at most their spatial weights,
// S in all, against the centre's own weight of 1, and a neighbour d levels
// from the centre weighs e^(-d^2 / 2 sigmaR^2) of its spatial weight: the
// rest moves the mean by at most S times the spread that weight lets
// through, 255 levels at most, about 3 sigmaR at narrow range sigmas. The
// pairs go out to where that is a quarter of a level.
std::vector<Pair> pairsWithin(double sigmaS, double sigmaR)
{
    const double allowed = 0.25 / std::min(255.0, 3.0 * sigmaR);
    // Beyond 8 sigma the lattice weighs below 2 pi sigma^2 e^-32.
    const int box = int(std::ceil(8.0 * sigmaS)) + 1;
    std::vector<double> ring(std::size_t(2 * box * box) + 1);
    for (int dy = -box; dy <= box; ++dy)
        for (int dx = -box; dx <= box; ++dx) {
            const int squared = dx * dx + dy * dy;
            ring[std::size_t(squared)] += std::exp(-0.5 * squared / (sigmaS * sigmaS));
        }
    int kept = int(ring.size()) - 1;
    for (double rest = 0.0; kept > 0 && rest + ring[std::size_t(kept)] <= allowed; --kept)
        rest += ring[std::size_t(kept)];
    std::vector<Pair> pairs;
    for (int dy = 0; dy <= box; ++dy)
        for (int dx = dy == 0 ? 1 : -box; dx <= box; ++dx) {
            const int squared = dx * dx + dy * dy;
            if (squared <= kept)
                pairs.push_back({dy, dx, std::exp(-0.5 * squared / (sigmaS * sigmaS))});
        }
    return pairs;
}

// Pair k of a row seen from its first pixel p: q's levels, where the
// weights go for q's own sum later, and log2 of the spatial weight.
struct Ahead {
    const float *level = nullptr;
    float *weight = nullptr;
    float logSpatial = 0.0f;
};

// The same pair seen from q, rows later: p's levels and the kept weights.
struct Behind {
    const float *level = nullptr;
    const float *weight = nullptr;
};

// Pixels summed at a time, and a cache line's floats.
constexpr int kVectors = 2;
constexpr int kBlock = 8 * kVectors;
constexpr int kLine = 16;

// A pair behind at pixels x .. x + kBlock - 1: its kept weights and
// weighted levels added to the sums.
inline __attribute__((always_inline)) void addKept(const Behind &pair, int x,
                                                   Floats8 (&w)[kVectors], Floats8 (&wv)[kVectors])
{
    for (int i = 0; i < kVectors; ++i) {
        Floats8 v, e;
        loadVector(v, pair.level + x + 8 * i);
        loadVector(e, pair.weight + x + 8 * i);
        w[i] += e;
        wv[i] += e * v;
    }
}

// One row's first pixels, `count` from `centre` on: the weight of each pair
// ahead, kept for its later pixel, and the sums of weights and of weighted
// levels over the pairs ahead and, from `behindFrom` on, over those
// behind, whose weights earlier rows kept.
template <bool Hold, bool WithBehind>
inline __attribute__((always_inline)) void
sumRowBody(const float *centre, const Ahead *ahead, int pairCount, const Behind *behind,
           int behindFrom, int count, float *sumW, float *sumWv)
{
    constexpr int V = kVectors;
    for (int x = 0; x < count; x += kBlock) {
        Floats8 c[V], w[V] = {}, wv[V] = {};
        for (int i = 0; i < V; ++i)
            loadVector(c[i], centre + x + 8 * i);
        auto pairAhead = [&](const Ahead &pair) __attribute__((always_inline))
        {
            for (int i = 0; i < V; ++i) {
                Floats8 v;
                loadVector(v, pair.level + x + 8 * i);
                // The levels are scaled for a range weight of 2^-(difference^2).
                const Floats8 d = v - c[i];
                Floats8 e = pair.logSpatial - d * d;
                exp2Cubic<Hold>(e);
                storeVector(pair.weight + x + 8 * i, e);
                w[i] += e;
                wv[i] += e * v;
            }
        };
        int k = 0;
        for (; k < behindFrom; ++k)
            pairAhead(ahead[k]);
        for (; k < pairCount; ++k) {
            pairAhead(ahead[k]);
            if constexpr (WithBehind)
                addKept(behind[k], x, w, wv);
        }
        for (int i = 0; i < V; ++i) {
            storeVector(sumW + x + 8 * i, w[i]);
            storeVector(sumWv + x + 8 * i, wv[i]);
        }
    }
}

KESTROV_CLONES void sumRow(bool hold, const float *centre, const Ahead *ahead, int pairCount,
                           const Behind *behind, int behindFrom, int count, float *sumW,
                           float *sumWv)
{
    if (hold) {
        if (behind)
            sumRowBody<true, true>(centre, ahead, pairCount, behind, behindFrom, count, sumW,
                                   sumWv);
        else
            sumRowBody<true, false>(centre, ahead, pairCount, behind, behindFrom, count, sumW,
                                    sumWv);
    } else if (behind) {
        sumRowBody<false, true>(centre, ahead, pairCount, behind, behindFrom, count, sumW, sumWv);
    } else {
        sumRowBody<false, false>(centre, ahead, pairCount, behind, behindFrom, count, sumW, sumWv);
    }
}

// The pairs behind within the row, whose weights the row itself has just
// kept, and the mean: the centre's own weight is 1.
KESTROV_CLONES void finishRow(const float *centre, const Behind *behind, int pairCount, int count,
                              const float *sumW, const float *sumWv, float unscale, float *target)
{
    for (int x = 0; x < count; x += kBlock) {
        Floats8 c[kVectors], w[kVectors], wv[kVectors], mean[kVectors];
        for (int i = 0; i < kVectors; ++i) {
            loadVector(c[i], centre + x + 8 * i);
            loadVector(w[i], sumW + x + 8 * i);
            loadVector(wv[i], sumWv + x + 8 * i);
        }
        for (int k = 0; k < pairCount; ++k)
            addKept(behind[k], x, w, wv);
        for (int i = 0; i < kVectors; ++i)
            mean[i] = (wv[i] + c[i]) / (w[i] + 1.0f) * unscale;
        if (count - x >= kBlock) {
            for (int i = 0; i < kVectors; ++i)
                storeVector(target + x + 8 * i, mean[i]);
        } else {
            float values[kBlock];
            std::memcpy(values, mean, sizeof mean);
            std::copy_n(values, count - x, target + x);
        }
    }
}

// Columns of a strip. Each strip also sums the first pixels of pairs
// reaching into it from each side, which wider strips pay for less; at 512
// a strip's ring of weights still stays within the second-level cache.
constexpr int kStrip = 512;

// Floats on whole cache lines, so that a block stored at a multiple of 16
// stays within one line.
struct FreeLines {
    void operator()(float *p) const { ::operator delete[](p, std::align_val_t(64)); }
};
using LineFloats = std::unique_ptr<float[], FreeLines>;

LineFloats lineFloats(std::size_t count)
{
    return LineFloats(
        static_cast<float *>(::operator new[](count * sizeof(float), std::align_val_t(64))));
}

} // namespace

// For small domain sigmas the sum itself, each pair's weight computed once
// for both of its pixels, on a float copy of the levels with the border
// replicated. Strips of columns go top to bottom, row by row; a pair's
// weight waits in a ring of rows until its later pixel's row is summed.
Floats smoothLevelsDirect(const Levels &levels, int width, int height, double sigmaS, double sigmaR)
{
    const std::vector<Pair> pairs = pairsWithin(sigmaS, sigmaR);
    const int pairCount = int(pairs.size());
    int reach = 0, sameRow = 0;
    for (const Pair &pair : pairs) {
        reach = std::max({reach, pair.dy, std::abs(pair.dx)});
        sameRow += pair.dy == 0;
    }
    // Scaled so that each range weight is 2^-(difference^2).
    const double scale = std::sqrt(0.5 / std::log(2.0)) / sigmaR;
    const auto fscale = float(scale), unscale = float(1.0 / scale);
    // Levels 255 apart have a range weight of 2^-(255 scale)^2.
    std::vector<float> logSpatial;
    double lowest = 0.0;
    for (const Pair &pair : pairs) {
        logSpatial.push_back(float(std::log2(pair.spatial)));
        lowest = std::min(lowest, std::log2(pair.spatial) - 255.0 * scale * 255.0 * scale);
    }
    const bool hold = lowest < -99.0;

    // Rows from -reach, columns from -2 reach: a strip's first pixels start
    // reach left of it and pair with pixels as far again.
    const int paddedWidth = (width + 4 * reach + 2 * kBlock + kLine - 1) / kLine * kLine;
    const int paddedHeight = height + 2 * reach;
    const LineFloats padded = lineFloats(std::size_t(paddedWidth) * std::size_t(paddedHeight));
    parallelFor(std::size_t(paddedHeight), [&](std::size_t begin, std::size_t end) {
        for (std::size_t r = begin; r < end; ++r) {
            const std::uint8_t *row =
                levels.data() +
                std::size_t(std::clamp(int(r) - reach, 0, height - 1)) * std::size_t(width);
            float *target = padded.get() + r * std::size_t(paddedWidth);
            std::fill_n(target, 2 * reach, fscale * float(row[0]));
            for (int c = 0; c < width; ++c)
                target[2 * reach + c] = fscale * float(row[c]);
            std::fill(target + 2 * reach + width, target + paddedWidth,
                      fscale * float(row[width - 1]));
        }
    });

    // A ring row: the weights from a strip's first pixels, with a margin
    // each side for the reads behind, which start up to reach either way.
    const int margin = (reach + kLine - 1) / kLine * kLine;
    const int firstsMax = (kStrip + 2 * reach + kBlock - 1) / kBlock * kBlock;
    const int ringRow = (firstsMax + kLine - 1) / kLine * kLine + 2 * margin;
    std::vector<std::size_t> ringStart(pairs.size());
    std::size_t ringSize = 0;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        ringStart[k] = ringSize;
        ringSize += std::size_t(pairs[k].dy + 1) * std::size_t(ringRow);
    }
    const int strips = (width + kStrip - 1) / kStrip;
    // Every pixel is written by its strip.
    Floats result = allocateFloats(levels.size());
    // Work in runs of rows of one strip; each run first fills the ring from
    // reach rows above its own.
    parallelFor(std::size_t(strips) * std::size_t(height), [&](std::size_t begin, std::size_t end) {
        // Zero, for the margins that are read but never written.
        const LineFloats ring = lineFloats(ringSize), sumW = lineFloats(std::size_t(ringRow)),
                         sumWv = lineFloats(std::size_t(ringRow));
        std::fill_n(ring.get(), ringSize, 0.0f);
        std::fill_n(sumW.get(), ringRow, 0.0f);
        std::fill_n(sumWv.get(), ringRow, 0.0f);
        std::vector<Ahead> ahead(pairs.size());
        std::vector<Behind> behind(pairs.size()), within(static_cast<std::size_t>(sameRow));
        std::vector<int> slot(pairs.size());
        while (begin < end) {
            const int strip = int(begin / std::size_t(height));
            const int top = int(begin % std::size_t(height));
            const int bottom = int(std::min(end - begin + std::size_t(top), std::size_t(height)));
            begin += std::size_t(bottom - top);
            const int x0 = strip * kStrip, stripWidth = std::min(kStrip, width - x0);
            const int firsts = stripWidth + 2 * reach;
            std::fill(slot.begin(), slot.end(), 0);
            for (int y = top - reach; y < bottom; ++y) {
                // Column x0 - reach of row y.
                const float *first = padded.get() +
                                     std::size_t(y + reach) * std::size_t(paddedWidth) +
                                     std::size_t(x0 + reach);
                for (std::size_t k = 0; k < pairs.size(); ++k) {
                    const Pair &pair = pairs[k];
                    // Row y's slot, and the one after it: row y - dy's.
                    float *row = ring.get() + ringStart[k] +
                                 std::size_t(slot[k]) * std::size_t(ringRow) + std::size_t(margin);
                    slot[k] = slot[k] == pair.dy ? 0 : slot[k] + 1;
                    const float *earlier = ring.get() + ringStart[k] +
                                           std::size_t(slot[k]) * std::size_t(ringRow) +
                                           std::size_t(margin);
                    ahead[k] = {first + std::ptrdiff_t(pair.dy) * paddedWidth + pair.dx, row,
                                logSpatial[k]};
                    behind[k] = {first - std::ptrdiff_t(pair.dy) * paddedWidth - pair.dx,
                                 earlier - pair.dx};
                    if (pair.dy == 0)
                        within[k] = {first + reach - pair.dx, row + reach - pair.dx};
                }
                const bool own = y >= top;
                sumRow(hold, first, ahead.data(), pairCount, own ? behind.data() : nullptr, sameRow,
                       firsts, sumW.get(), sumWv.get());
                if (own)
                    finishRow(first + reach, within.data(), sameRow, stripWidth, sumW.get() + reach,
                              sumWv.get() + reach, unscale,
                              result.get() + std::size_t(y) * std::size_t(width) + std::size_t(x0));
            }
        }
    });
    return result;
}

} // namespace kestrov
