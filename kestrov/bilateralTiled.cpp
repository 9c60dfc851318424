#include "kestrov/bilateralLevels.h"

#include "kestrov/parallelFor.h"
#include "kestrov/targetClones.h"
#include "kestrov/vectorMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace kestrov {

namespace {

constexpr int kTile = 64;

// The coarse grid of one call. A layer blurred by the domain Gaussian holds
// nothing finer than sigma, so it is summed into cells of `step` pixels,
// blurred there and interpolated back (Keys) at the pixels of the tile.
// Each cell sums a window of step + 2 * pad pixels, weighted by two boxes
// of `step` and one of two convolved: a plain box of `step` would fold the
// pixel noise near its zeros back into the coarse grid, a few tenths of a
// level after the blur.
struct Grid {
    int step = 1;       // pixels per cell along each axis: 1, 2 or 4
    int pad = 0;        // pixels each cell's window reaches past its own
    int cells = 0;      // cells across a tile
    int reach = 0;      // taps of the coarse Gaussian on each side
    int span = 0;       // cells across a tile's neighbourhood
    int stride = 0;     // span rounded up to whole blocks of 16
    int outputs = 0;    // blurred cells the interpolation reads: cells + 4
    int full = 0;       // pixels across a tile's neighbourhood: step * span + 2 * pad
    int phaseWidth = 0; // a row's cells per phase: span + 1
    int fullStride = 0; // floats or bytes a neighbourhood's row takes: step * stride + 2 * pad
    std::vector<float> window; // step + 2 * pad weights of a cell's pixels
    std::vector<float> spatial;
    // Pixel i of a tile reads blurred cells first[i] .. first[i] + 3.
    std::array<int, kTile> first{};
    std::array<std::array<float, 4>, kTile> cubic{};
};

std::vector<float> cellWindow(int step)
{
    if (step == 1)
        return {1.0f};
    std::vector<double> w{1.0};
    auto box = [&](int n) {
        std::vector<double> next(w.size() + std::size_t(n) - 1, 0.0);
        for (std::size_t i = 0; i < w.size(); ++i)
            for (int j = 0; j < n; ++j)
                next[i + std::size_t(j)] += w[i] / n;
        w = next;
    };
    box(step);
    box(step);
    box(2);
    return {w.begin(), w.end()};
}

// Cells up to 0.8 sigma (2 pixels from sigma 2.5, 4 from 6) keep the
// interpolated layer within a few tenths of a level of the one blurred at
// full resolution. Below kNarrowLevels each layer gathers pixels of nearly
// one level only, and cells of half a sigma more hold as well. Measured on
// depth maps with steps, ramps and noise.
int cellStep(double sigmaS, double sigmaR)
{
    if (sigmaR < kNarrowLevels)
        return sigmaS >= 4.0 ? 4 : sigmaS >= 2.0 ? 2 : 1;
    return sigmaS >= 6.0 ? 4 : sigmaS >= 2.5 ? 2 : 1;
}

Grid makeGrid(double sigmaS, double sigmaR)
{
    Grid g;
    g.step = cellStep(sigmaS, sigmaR);
    g.window = cellWindow(g.step);
    g.pad = (int(g.window.size()) - g.step) / 2;
    g.cells = kTile / g.step;
    // The window's own variance, centred on the cell, is left out of the
    // coarse Gaussian.
    double windowVariance = 0.0;
    for (std::size_t i = 0; i < g.window.size(); ++i) {
        const double x = double(i) - 0.5 * double(g.window.size() - 1);
        windowVariance += g.window[i] * x * x;
    }
    const double sigmaC = std::sqrt(std::max(sigmaS * sigmaS - windowVariance, 0.01)) / g.step;
    g.reach = std::max(1, int(std::ceil(4.0 * sigmaC)));
    g.outputs = g.cells + 4;
    g.span = g.outputs + 2 * g.reach;
    g.stride = (g.span + 15) / 16 * 16;
    g.full = g.step * g.span + 2 * g.pad;
    g.phaseWidth = g.span + 1;
    g.fullStride = g.step * g.stride + 2 * g.pad;
    g.spatial.resize(std::size_t(g.reach) + 1);
    for (int j = 0; j <= g.reach; ++j)
        g.spatial[std::size_t(j)] = float(std::exp(-0.5 * j * j / (sigmaC * sigmaC)));
    for (int i = 0; i < kTile; ++i) {
        // Cell c's centre is pixel step * c + (step - 1) / 2; blurred cell 0
        // is two cells left of the tile's first.
        const double u = (i - 0.5 * (g.step - 1)) / g.step;
        const int f = int(std::floor(u));
        g.first[std::size_t(i)] = f - 1 + 2;
        for (int m = 0; m < 4; ++m)
            g.cubic[std::size_t(i)][std::size_t(m)] = float(cubicWeight(u - (f - 1 + m)));
    }
    return g;
}

// A tile's levels and the working planes, reused across tiles.
struct TileWork {
    std::vector<std::uint8_t> region; // step * span + 2 * pad pixels square
    std::vector<float> levelF;        // the region's levels, by phase when cells are larger
    std::vector<float> fineW, fineWv; // the layer's weights over the region
    std::vector<float> rowW, rowWv;   // one row of cells, summed down
    std::vector<float> cellW, cellWv; // span x stride
    std::vector<float> colW, colWv;   // outputs x stride
    std::vector<float> blurW, blurWv; // outputs x outputs
    std::vector<float> upW, upWv;     // outputs x kTile
    std::vector<float> sum;           // kTile x kTile, by phase when cells are larger than a pixel
    // The tile's levels by phase: column p * cells + m is pixel step * m + p.
    std::vector<float> ownByPhase;
};

// Where a layer is summed: the tile's pixels that may share in it, and the
// neighbourhood's cells they read, each a range [begin, end).
struct Range {
    int begin = 0, end = 0;
};
struct LayerArea {
    Range rows, columns;             // tile pixels
    Range outputRows, outputColumns; // blurred cells the interpolation reads
    Range cellRows, cellColumns;     // cells the coarse Gaussian reads
    Range phaseCells;                // cells m of each phase the pixels take
};

// The layer's weights, exp2(rate * (level - layerLevel)^2), and the
// weighted levels, summed into the cells of `a` over each cell's window.
template <int S>
inline __attribute__((always_inline)) void sumCells(TileWork &t, const Grid &g, float layerLevel,
                                                    float rate, const LayerArea &a)
{
    const int stride = g.stride, fs = g.fullStride;
    auto weigh = [&](const float *__restrict level, float *__restrict w, float *__restrict wv,
                     int n) {
        for (int c = 0; c < n; c += 8) {
            Floats8 v, x;
            loadVector(v, level + c);
            x = v - layerLevel;
            x = rate * x * x;
            exp2Cubic<true>(x);
            storeVector(w + c, x);
            storeVector(wv + c, x * v);
        }
    };
    const int c0 = a.cellColumns.begin, across = a.cellColumns.end - c0;
    if constexpr (S == 1) {
        // Cells are pixels: the weights go straight into them.
        for (int q = a.cellRows.begin; q < a.cellRows.end; ++q) {
            const std::size_t cell = std::size_t(q) * std::size_t(stride) + std::size_t(c0);
            weigh(t.levelF.data() + std::size_t(q) * std::size_t(fs) + std::size_t(c0),
                  t.cellW.data() + cell, t.cellWv.data() + cell, across);
        }
        return;
    }
    // Two boxes of S and one of 2: 2 S pixels. The planes hold each row
    // phase by phase (column S m + p at p * phaseWidth + m), so the sums
    // across, which step S pixels per cell, run over contiguous cells.
    // Cell c reads cells c and c + 1 of each phase.
    constexpr int K = 2 * S;
    const int phaseWidth = g.phaseWidth, phaseCells = across + 1;
    // Each phase's cells on their own, or all phases in one run from the
    // first phase's first cell to the last one's last, whichever takes
    // fewer vectors.
    const bool oneRun = (S - 1) * phaseWidth + phaseCells <= S * ((phaseCells + 7) / 8 * 8);
    // The branches are alike only in the instance for S = 1.
    // NOLINTNEXTLINE(bugprone-branch-clone)
    const int runs = oneRun ? 1 : S, run = oneRun ? (S - 1) * phaseWidth + phaseCells : phaseCells;
    float *__restrict fw = t.fineW.data(), *__restrict fv = t.fineWv.data();
    for (int r = S * a.cellRows.begin; r < S * (a.cellRows.end - 1) + K; ++r)
        for (int p = 0; p < runs; ++p) {
            const std::size_t at =
                std::size_t(r) * std::size_t(fs) + std::size_t(p * phaseWidth + c0);
            weigh(t.levelF.data() + at, fw + at, fv + at, run);
        }
    const float *__restrict h = g.window.data();
    float *__restrict rw = t.rowW.data(), *__restrict rv = t.rowWv.data();
    // Written as vectors: with K known, the compiler's own vectoriser gives
    // up on these loops.
    for (int q = a.cellRows.begin; q < a.cellRows.end; ++q) {
        const float *w0 = fw + std::size_t(q) * S * fs, *v0 = fv + std::size_t(q) * S * fs;
        for (int p = 0; p < runs; ++p)
            for (int c = p * phaseWidth + c0; c < p * phaseWidth + c0 + run; c += 8) {
                Floats8 aw, av, x;
                loadVector(aw, w0 + c);
                loadVector(av, v0 + c);
                aw *= h[0];
                av *= h[0];
                for (int b = 1; b < K; ++b) {
                    loadVector(x, w0 + std::size_t(b) * fs + c);
                    aw += h[b] * x;
                    loadVector(x, v0 + std::size_t(b) * fs + c);
                    av += h[b] * x;
                }
                storeVector(rw + c, aw);
                storeVector(rv + c, av);
            }
        float *__restrict cw = t.cellW.data() + std::size_t(q) * stride;
        float *__restrict cv = t.cellWv.data() + std::size_t(q) * stride;
        // Window pixel b of cell c is column S (c + b / S) + b % S.
        for (int c = c0; c < c0 + across; c += 8) {
            Floats8 aw{}, av{}, x;
            for (int b = 0; b < K; ++b) {
                const int at = (b % S) * phaseWidth + b / S + c;
                loadVector(x, rw + at);
                aw += h[b] * x;
                loadVector(x, rv + at);
                av += h[b] * x;
            }
            storeVector(cw + c, aw);
            storeVector(cv + c, av);
        }
    }
}

// Keys' weights of a layer at eight pixels' own levels: the pixel's share
// of that layer.
inline __attribute__((always_inline)) void shares(const float *level, float layerLevel,
                                                  float perSpacing, Floats8 &share)
{
    Floats8 v;
    loadVector(v, level);
    Floats8 t = (v - layerLevel) * perSpacing;
    t = t < 0.0f ? -t : t;
    const Floats8 inner = (1.5f * t - 2.5f) * t * t + 1.0f;
    const Floats8 outer = ((-0.5f * t + 2.5f) * t - 4.0f) * t + 2.0f;
    const Floats8 zero{};
    share = t < 1.0f ? inner : (t < 2.0f ? outer : zero);
}

// Eight pixels' shares of the layer's mean num / den added to their sums.
inline __attribute__((always_inline)) void addShare(const float *own, float layerLevel,
                                                    float perSpacing, Floats8 &den,
                                                    const Floats8 &num, float *sum)
{
    Floats8 share, total;
    shares(own, layerLevel, perSpacing, share);
    // Where a share is not 0 the pixel's own level keeps den well above 0;
    // elsewhere the floor only guards 0 / 0.
    den = den > 1e-30f ? den : 1e-30f;
    loadVector(total, sum);
    storeVector(sum, total + share * num / den);
}

// The coarse Gaussian of `count` (rounded up to 8) cells of weights and
// weighted levels, its taps `tap` floats apart, 16 cells at a time so the
// sums stay in registers across the taps. Written as vectors: as arrays
// of 16 floats the compiler kept the sums in memory.
inline __attribute__((always_inline)) void coarseGaussian(const float *mw, const float *mv,
                                                          float *ow, float *ov, int count,
                                                          std::ptrdiff_t tap, const float *spatial,
                                                          int reach)
{
    // The taps d before and d after `at`, weighted by k, into sum.
    auto pair = [](const float *at, std::ptrdiff_t d, float k, Floats8 &sum) {
        Floats8 before, after;
        loadVector(before, at - d);
        loadVector(after, at + d);
        sum += k * (before + after);
    };
    for (int c0 = 0; c0 < count; c0 += 16) {
        Floats8 w0, w1, v0, v1;
        loadVector(w0, mw + c0);
        loadVector(v0, mv + c0);
        w0 *= spatial[0];
        v0 *= spatial[0];
        // A last block of 8 or fewer cells is taken as one vector: the rows
        // of 20 cells at 4-pixel cells would otherwise waste 12.
        if (count - c0 <= 8) {
            for (int j = 1; j <= reach; ++j) {
                pair(mw + c0, j * tap, spatial[j], w0);
                pair(mv + c0, j * tap, spatial[j], v0);
            }
            storeVector(ow + c0, w0);
            storeVector(ov + c0, v0);
            break;
        }
        loadVector(w1, mw + c0 + 8);
        loadVector(v1, mv + c0 + 8);
        w1 *= spatial[0];
        v1 *= spatial[0];
        for (int j = 1; j <= reach; ++j) {
            const float k = spatial[j];
            const std::ptrdiff_t d = j * tap;
            pair(mw + c0, d, k, w0);
            pair(mw + c0 + 8, d, k, w1);
            pair(mv + c0, d, k, v0);
            pair(mv + c0 + 8, d, k, v1);
        }
        storeVector(ow + c0, w0);
        storeVector(ow + c0 + 8, w1);
        storeVector(ov + c0, v0);
        storeVector(ov + c0 + 8, v1);
    }
}

// One layer over the area of a tile, each pixel's share of it added to
// t.sum. Loops run in whole vectors and may write a few cells past their
// range; those land on cells written later in the same pass or never read.
// Lanes outside the area read values of earlier layers, finite, and their
// pixels' shares are 0.
KESTROV_CLONES void addLayer(TileWork &t, const Grid &g, float layerLevel, float rate,
                             float perSpacing, const LayerArea &a)
{
    const int stride = g.stride, reach = g.reach;
    const float *spatial = g.spatial.data();
    switch (g.step) {
    case 1: sumCells<1>(t, g, layerLevel, rate, a); break;
    case 2: sumCells<2>(t, g, layerLevel, rate, a); break;
    default: sumCells<4>(t, g, layerLevel, rate, a); break;
    }
    // Coarse Gaussian down the columns, then along the rows.
    const int o0 = a.outputColumns.begin, outputs = a.outputColumns.end - o0;
    for (int o = a.outputRows.begin; o < a.outputRows.end; ++o)
        coarseGaussian(t.cellW.data() + std::size_t(o + reach) * stride + o0,
                       t.cellWv.data() + std::size_t(o + reach) * stride + o0,
                       t.colW.data() + std::size_t(o) * stride + o0,
                       t.colWv.data() + std::size_t(o) * stride + o0, outputs + 2 * reach, stride,
                       spatial, reach);
    for (int o = a.outputRows.begin; o < a.outputRows.end; ++o)
        coarseGaussian(t.colW.data() + std::size_t(o) * stride + reach + o0,
                       t.colWv.data() + std::size_t(o) * stride + reach + o0,
                       t.blurW.data() + std::size_t(o) * stride + o0,
                       t.blurWv.data() + std::size_t(o) * stride + o0, outputs, 1, spatial, reach);
    // The pixels' columns in whole vectors.
    const int i0 = a.columns.begin / 8 * 8, i1 = (a.columns.end + 7) / 8 * 8;
    // Cells of one pixel are the pixels: blurred cell 2 + i is pixel i.
    if (g.step == 1) {
        for (int r = a.rows.begin; r < a.rows.end; ++r) {
            const float *den = t.blurW.data() + std::size_t(r + 2) * stride + 2;
            const float *num = t.blurWv.data() + std::size_t(r + 2) * stride + 2;
            const float *own =
                t.levelF.data() + std::size_t(2 + reach + r) * g.fullStride + (2 + reach);
            float *sum = t.sum.data() + std::size_t(r) * kTile;
            for (int i = i0; i < i1; i += 8) {
                Floats8 d, n;
                loadVector(d, den + i);
                loadVector(n, num + i);
                addShare(own + i, layerLevel, perSpacing, d, n, sum + i);
            }
        }
        return;
    }
    // Back to the pixels: along the rows, then down the columns. Along the
    // rows the pixels are taken phase by phase (t.ownByPhase), where each
    // phase's cells are contiguous and the loop vectorises.
    const int cells = g.cells;
    // In whole vectors; cells is a multiple of 8.
    const int m0 = a.phaseCells.begin / 8 * 8, m1 = (a.phaseCells.end + 7) / 8 * 8;
    auto cubic = [](const std::array<float, 4> &k, const float *at, std::ptrdiff_t tap,
                    Floats8 &value) __attribute__((always_inline))
    {
        Floats8 x0, x1, x2, x3;
        loadVector(x0, at);
        loadVector(x1, at + tap);
        loadVector(x2, at + 2 * tap);
        loadVector(x3, at + 3 * tap);
        value = k[0] * x0 + k[1] * x1 + k[2] * x2 + k[3] * x3;
    };
    for (int o = a.outputRows.begin; o < a.outputRows.end; ++o) {
        const float *bw = t.blurW.data() + std::size_t(o) * stride,
                    *bv = t.blurWv.data() + std::size_t(o) * stride;
        for (int p = 0; p < g.step; ++p) {
            float *uw = t.upW.data() + std::size_t(o) * kTile + std::size_t(p) * cells;
            float *uv = t.upWv.data() + std::size_t(o) * kTile + std::size_t(p) * cells;
            const int f = g.first[std::size_t(p)];
            const auto &k = g.cubic[std::size_t(p)];
            for (int m = m0; m < m1; m += 8) {
                Floats8 w, v;
                cubic(k, bw + f + m, 1, w);
                cubic(k, bv + f + m, 1, v);
                storeVector(uw + m, w);
                storeVector(uv + m, v);
            }
        }
    }
    for (int r = a.rows.begin; r < a.rows.end; ++r) {
        const int f = g.first[std::size_t(r)];
        const auto &k = g.cubic[std::size_t(r)];
        for (int p = 0; p < g.step; ++p) {
            const std::size_t at = std::size_t(p) * cells;
            const float *w0 = t.upW.data() + std::size_t(f) * kTile + at,
                        *v0 = t.upWv.data() + std::size_t(f) * kTile + at;
            const float *own = t.ownByPhase.data() + std::size_t(r) * kTile + at;
            float *sum = t.sum.data() + std::size_t(r) * kTile + at;
            for (int i = m0; i < m1; i += 8) {
                Floats8 den, num;
                cubic(k, w0 + i, kTile, den);
                cubic(k, v0 + i, kTile, num);
                addShare(own + i, layerLevel, perSpacing, den, num, sum + i);
            }
        }
    }
}

// A row's levels as floats, phase by phase: column S m + p goes to
// p * phaseWidth + m. Eight cells at a time, each phase picked out of 32
// bytes; the last block of a phase runs into the next, which is written
// after it, and past the row into padding.

template <int S, int P, std::size_t... J>
inline __attribute__((always_inline)) void phaseOf(const Bytes32 &b, Floats8 &out,
                                                   std::index_sequence<J...>)
{
    out = __builtin_convertvector(__builtin_shufflevector(b, b, (P + S * int(J))...), Floats8);
}

template <int S, std::size_t... P>
inline __attribute__((always_inline)) void byPhase(const std::uint8_t *row, float *out,
                                                   int phaseWidth, std::index_sequence<P...>)
{
    (
        [&] {
            for (int m = 0; m < phaseWidth; m += 8) {
                Bytes32 b;
                Floats8 v;
                std::memcpy(&b, row + S * m, sizeof b);
                phaseOf<S, int(P)>(b, v, std::make_index_sequence<8>{});
                storeVector(out + int(P) * phaseWidth + m, v);
            }
        }(),
        ...);
}

// The tile's neighbourhood from column `left`, row `top` of the picture,
// with the border replicated outwards, into t.region and, as floats, into
// t.levelF. Once per tile, but over the whole neighbourhood: worth the
// vector build.
KESTROV_CLONES void loadRegion(TileWork &t, const Grid &g, const Levels &levels, int width,
                               int height, int left, int top)
{
    const int full = g.full, phaseWidth = g.phaseWidth;
    const int inside = std::clamp(-left, 0, full), end = std::clamp(width - left, inside, full);
    for (int r = 0; r < full; ++r) {
        const int y = std::clamp(top + r, 0, height - 1);
        const std::uint8_t *row = levels.data() + std::size_t(y) * std::size_t(width);
        std::uint8_t *target = t.region.data() + std::size_t(r) * g.fullStride;
        std::fill_n(target, inside, row[0]);
        std::copy(row + (left + inside), row + (left + end), target + inside);
        std::fill(target + end, target + full, row[width - 1]);
        float *asFloats = t.levelF.data() + std::size_t(r) * g.fullStride;
        switch (g.step) {
        case 1:
            for (int c = 0; c < full; ++c)
                asFloats[c] = target[c];
            break;
        case 2: byPhase<2>(target, asFloats, phaseWidth, std::make_index_sequence<2>{}); break;
        default: byPhase<4>(target, asFloats, phaseWidth, std::make_index_sequence<4>{}); break;
        }
    }
}

// A tile row from phase order back to pixel order: pixel S m + p from
// p * cells + m. With S known the compiler interleaves in vectors.
template <int S>
inline __attribute__((always_inline)) void interleave(const float *byPhase, float *pixels)
{
    constexpr int cells = kTile / S;
    for (int m = 0; m < cells; ++m)
        for (int p = 0; p < S; ++p)
            pixels[S * m + p] = byPhase[p * cells + m];
}

KESTROV_CLONES void interleavePhases(int step, const float *byPhase, float *pixels)
{
    if (step == 2)
        interleave<2>(byPhase, pixels);
    else
        interleave<4>(byPhase, pixels);
}

// The levels each row and each column of a tile spans.
struct LineLevels {
    std::array<std::uint8_t, kTile> rowLow, rowHigh, columnLow, columnHigh;
};

// Each lane of low and high against the lane D away within its group of
// 2 D, so that after the steps from 16 down to 1 lane 0 holds all 32.
template <int D, std::size_t... I>
inline __attribute__((always_inline)) void halve(Bytes32 &low, Bytes32 &high,
                                                 std::index_sequence<I...>)
{
    const Bytes32 l = __builtin_shufflevector(low, low, int(I ^ D)...);
    const Bytes32 h = __builtin_shufflevector(high, high, int(I ^ D)...);
    low = low < l ? low : l;
    high = high > h ? high : h;
}

// Over the whole tile, in vectors of 32 levels; the rows and columns past a
// tile at the picture's edge repeat its last and are not read.
KESTROV_CLONES void lineLevels(const std::uint8_t *tile, int stride, LineLevels &lines)
{
    static_assert(kTile == 64);
    // The lowest and highest of a vector's 32 levels, by halving. Vectors
    // by reference: by value they would depend on the target's ABI.
    auto fold = [](Bytes32 & low, Bytes32 & high, std::uint8_t & lowest, std::uint8_t & highest)
        __attribute__((always_inline))
    {
        halve<16>(low, high, std::make_index_sequence<32>{});
        halve<8>(low, high, std::make_index_sequence<32>{});
        halve<4>(low, high, std::make_index_sequence<32>{});
        halve<2>(low, high, std::make_index_sequence<32>{});
        halve<1>(low, high, std::make_index_sequence<32>{});
        lowest = low[0];
        highest = high[0];
    };
    Bytes32 columnLow[2], columnHigh[2];
    for (int h = 0; h < 2; ++h) {
        columnLow[h] = Bytes32{} + 255;
        columnHigh[h] = Bytes32{};
    }
    for (int r = 0; r < kTile; ++r) {
        Bytes32 v[2];
        for (int h = 0; h < 2; ++h) {
            loadVector(v[h], tile + std::size_t(r) * std::size_t(stride) + 32 * h);
            columnLow[h] = columnLow[h] < v[h] ? columnLow[h] : v[h];
            columnHigh[h] = columnHigh[h] > v[h] ? columnHigh[h] : v[h];
        }
        Bytes32 low = v[0] < v[1] ? v[0] : v[1], high = v[0] > v[1] ? v[0] : v[1];
        fold(low, high, lines.rowLow[std::size_t(r)], lines.rowHigh[std::size_t(r)]);
    }
    for (int h = 0; h < 2; ++h) {
        storeVector(lines.columnLow.data() + 32 * h, columnLow[h]);
        storeVector(lines.columnHigh.data() + 32 * h, columnHigh[h]);
    }
}

// The lines among the first n whose levels reach within `near` of `level`:
// only their pixels may share in the layer there.
Range sharing(const std::array<std::uint8_t, kTile> &low,
              const std::array<std::uint8_t, kTile> &high, int n, double level, double near)
{
    Range lines{n, 0};
    for (int i = 0; i < n; ++i)
        if (high[std::size_t(i)] > level - near && low[std::size_t(i)] < level + near) {
            lines.begin = std::min(lines.begin, i);
            lines.end = i + 1;
        }
    return lines;
}

// What a layer shared by the tile's pixel rows and columns given reads.
LayerArea layerArea(const Grid &g, Range rows, Range columns)
{
    LayerArea a;
    a.rows = rows;
    a.columns = columns;
    if (g.step == 1) {
        // Blurred cell 2 + i is pixel i.
        a.outputRows = {rows.begin + 2, rows.end + 2};
        a.outputColumns = {columns.begin + 2, columns.end + 2};
    } else {
        // Pixel S m + p reads blurred cells first[p] + m .. first[p] + m + 3.
        a.phaseCells = {columns.begin / g.step, (columns.end - 1) / g.step + 1};
        a.outputRows = {g.first[std::size_t(rows.begin)], g.first[std::size_t(rows.end - 1)] + 4};
        a.outputColumns = {g.first[0] + a.phaseCells.begin,
                           g.first[std::size_t(g.step - 1)] + a.phaseCells.end + 3};
    }
    a.cellRows = {a.outputRows.begin, a.outputRows.end + 2 * g.reach};
    a.cellColumns = {a.outputColumns.begin, a.outputColumns.end + 2 * g.reach};
    return a;
}

} // namespace

// The same result as smoothLevels, tile by tile: each tile of a depth map
// spans few levels, so only the layers near those levels are computed, and
// only over the tile and its neighbourhood, on the coarse grid. Each layer
// is taken only over the rows and columns of the tile whose levels come
// near it: on a slope, or at narrow range sigmas, a band of the tile.
Floats smoothLevelsTiled(const Levels &levels, int width, int height, double sigmaS, double sigmaR)
{
    // Every pixel is written by its tile.
    Floats result = allocateFloats(levels.size());
    // The error of interpolating between layers is a fraction of sigma
    // itself, so below a few levels they may stand further apart.
    const double spacing =
        std::min((sigmaR < kNarrowLevels ? kNarrowSpacing : kLayerSpacing) * sigmaR, 255.0);
    // Layers 0..last cover 0..255 at `spacing`; one more on each side for
    // the interpolation at the ends.
    const int last = int(std::ceil(255.0 / spacing));
    const Grid g = makeGrid(sigmaS, sigmaR);

    const auto rate = float(-0.5 / (sigmaR * sigmaR) / std::log(2.0));
    const int tilesX = (width + kTile - 1) / kTile, tilesY = (height + kTile - 1) / kTile;
    parallelFor(std::size_t(tilesX) * std::size_t(tilesY), [&](std::size_t begin, std::size_t end) {
        TileWork t;
        // The phase split reads whole blocks of 32 bytes past the last row.
        t.region.assign(std::size_t(g.full) * std::size_t(g.fullStride) + 64, 0);
        // Whole vectors and blocks of 16 may run past the last row and
        // column used; the padding keeps them inside the planes.
        t.levelF.assign(t.region.size() + 32, 0.0f);
        for (auto *plane : {&t.fineW, &t.fineWv})
            plane->assign(g.step > 1 ? t.levelF.size() : 0, 0.0f);
        for (auto *plane : {&t.rowW, &t.rowWv})
            plane->assign(std::size_t(g.fullStride) + 32, 0.0f);
        for (auto *plane : {&t.cellW, &t.cellWv})
            plane->assign(std::size_t(g.span) * std::size_t(g.stride) + 16, 0.0f);
        for (auto *plane : {&t.colW, &t.colWv, &t.blurW, &t.blurWv})
            plane->assign(std::size_t(g.outputs) * std::size_t(g.stride) +
                              2 * std::size_t(g.reach) + 16,
                          0.0f);
        for (auto *plane : {&t.upW, &t.upWv})
            plane->assign(std::size_t(g.outputs) * kTile + 8, 0.0f);
        t.sum.resize(std::size_t(kTile) * kTile);
        t.ownByPhase.resize(std::size_t(kTile) * kTile);
        // Pixel i of the tile is pixel margin + i of the region.
        const int margin = g.step * (2 + g.reach) + g.pad;
        // Pixel column i of a tile sits at `column[i]` in ownByPhase and sum.
        std::array<int, kTile> column{};
        for (int i = 0; i < kTile; ++i)
            column[std::size_t(i)] = g.step == 1 ? i : (i % g.step) * g.cells + i / g.step;
        for (std::size_t i = begin; i < end; ++i) {
            const int x0 = int(i % std::size_t(tilesX)) * kTile,
                      y0 = int(i / std::size_t(tilesX)) * kTile;
            const int tw = std::min(kTile, width - x0), th = std::min(kTile, height - y0);
            loadRegion(t, g, levels, width, height, x0 - margin, y0 - margin);
            LineLevels lines;
            lineLevels(t.region.data() + std::size_t(margin) * g.fullStride + std::size_t(margin),
                       g.fullStride, lines);
            const int low = *std::min_element(lines.rowLow.begin(), lines.rowLow.begin() + th);
            const int high = *std::max_element(lines.rowHigh.begin(), lines.rowHigh.begin() + th);
            std::fill_n(t.sum.data(), std::size_t(kTile) * kTile, 0.0f);
            // Keys' kernel is 0 from two spacings on: only the layers
            // nearer than that to some level of the tile share.
            const int first = std::max(-1, int(std::floor(low / spacing)) - 1);
            const int stop = std::min(last + 1, int(std::ceil(high / spacing)) + 1);
            // The tile's levels by phase, from the region's: tile pixel
            // S m + p is region column S (2 + reach + m) + pad + p.
            for (int r = 0; r < kTile; ++r) {
                const float *row = t.levelF.data() + std::size_t(r + margin) * g.fullStride;
                float *own = t.ownByPhase.data() + std::size_t(r) * kTile;
                if (g.step == 1) {
                    std::copy_n(row + margin, kTile, own);
                    continue;
                }
                for (int p = 0; p < g.step; ++p) {
                    const int q = g.pad + p;
                    std::copy_n(row + (q % g.step) * g.phaseWidth + 2 + g.reach + q / g.step,
                                g.cells, own + p * g.cells);
                }
            }
            for (int k = first; k <= stop; ++k) {
                // A little wider than the kernel's reach, against rounding.
                const double level = k * spacing, near = 2.0 * spacing + 0.01;
                const Range rows = sharing(lines.rowLow, lines.rowHigh, th, level, near);
                const Range columns = sharing(lines.columnLow, lines.columnHigh, tw, level, near);
                if (rows.begin < rows.end && columns.begin < columns.end)
                    addLayer(t, g, float(level), rate, float(1.0 / spacing),
                             layerArea(g, rows, columns));
            }
            for (int r = 0; r < th; ++r) {
                const float *sum = t.sum.data() + std::size_t(r) * kTile;
                float *target =
                    result.get() + std::size_t(y0 + r) * std::size_t(width) + std::size_t(x0);
                if (tw < kTile)
                    for (int i = 0; i < tw; ++i)
                        target[i] = sum[column[std::size_t(i)]];
                else if (g.step == 1)
                    std::copy_n(sum, kTile, target);
                else
                    interleavePhases(g.step, sum, target);
            }
        }
    });
    return result;
}

} // namespace kestrov
