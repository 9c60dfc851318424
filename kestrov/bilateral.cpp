#include "bilateral.h"

#include "gaussian.h"
#include "linePasses.h"
#include "parallelFor.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kestrov {

namespace {

// Layer spacing as a fraction of the range sigma; finer costs time, coarser
// costs accuracy at the interpolation between layers.
constexpr double kLayerSpacing = 0.7;
// The same for the tiled sum below kNarrowLevels.
constexpr double kNarrowSpacing = 1.0;
constexpr double kNarrowLevels = 8.0;

// Keys' cubic convolution kernel: each pixel's value is interpolated from
// the four layers nearest its level, exact for quadratics in the level.
double cubicWeight(double t)
{
    t = std::abs(t);
    if (t < 1.0)
        return (1.5 * t - 2.5) * t * t + 1.0;
    if (t < 2.0)
        return ((-0.5 * t + 2.5) * t - 4.0) * t + 2.0;
    return 0.0;
}

using Levels = std::vector<std::uint8_t>;

// Marks the empty second slot of the last pair of layers.
constexpr int kNone = -1000;

Levels channelLevels(const TFImage &in, int shift)
{
    Levels levels(std::size_t(in.width) * std::size_t(in.height));
    parallelFor(levels.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            levels[i] = std::uint8_t(in.pixels[i] >> shift);
    });
    return levels;
}

bool greyLike(const TFImage &in)
{
    const std::size_t count = std::size_t(in.width) * std::size_t(in.height);
    for (std::size_t i = 0; i < count; ++i) {
        const TFColor32 p = in.pixels[i];
        const TFColor32 b = p & 0xFF;
        if (((p >> 8) & 0xFF) != b || ((p >> 16) & 0xFF) != b)
            return false;
    }
    return true;
}

// The smoothed levels of one channel, as floats.
std::vector<float> smoothLevels(const Levels &levels, int width, int height, double sigmaS,
                                double sigmaR)
{
    std::vector<float> result(levels.size(), 0.0f);
    const int layers =
        int(std::clamp(std::ceil(255.0 / (kLayerSpacing * sigmaR)) + 1.0, 2.0, 256.0));
    const double spacing = 255.0 / (layers - 1);
    // Layers -1 and `layers` lie just outside 0..255, for the interpolation
    // at the ends.

    std::array<bool, 256> present{};
    for (std::uint8_t v : levels)
        present[v] = true;
    // A layer only serves the pixels within two spacings of its level.
    auto needed = [&](int k) {
        const double v = k * spacing;
        for (int level = std::max(0, int(std::ceil(v - 2 * spacing)));
             level <= std::min(255, int(v + 2 * spacing)); ++level)
            if (present[level] && std::abs(level - v) < 2 * spacing)
                return true;
        return false;
    };

    std::vector<int> todo;
    for (int k = -1; k <= layers; ++k)
        if (needed(k))
            todo.push_back(k);

    const GaussianLine gaussian(sigmaS);
    auto line = [&](float *x, int n, int) { gaussian(x, n); };
    // Two layers per picture: weighted level and weight of each.
    FloatImage layer(width, height);
    for (std::size_t t = 0; t < todo.size(); t += 2) {
        const int pair[2] = {todo[t], t + 1 < todo.size() ? todo[t + 1] : kNone};
        std::array<float, 256> weight[2], interpolation[2];
        for (int j = 0; j < 2; ++j)
            for (int level = 0; level < 256; ++level) {
                const double d = level - pair[j] * spacing;
                const double w =
                    pair[j] == kNone ? 0.0 : std::exp(-0.5 * d * d / (sigmaR * sigmaR));
                weight[j][level] = w < 1e-30 ? 0.0f : float(w);
                interpolation[j][level] = pair[j] == kNone ? 0.0f : float(cubicWeight(d / spacing));
            }
        // Made straight into the lanes of the row pass.
        auto load = [&](float *lanes, int firstRow) {
            const std::uint8_t *rows[kStripPixels];
            for (int r = 0; r < kStripPixels; ++r)
                rows[r] = levels.data() +
                          std::size_t(std::min(firstRow + r, height - 1)) * std::size_t(width);
            for (int x = 0; x < width; ++x) {
                float *lane = lanes + std::size_t(x) * kStripFloats;
                for (int r = 0; r < kStripPixels; ++r) {
                    const std::uint8_t level = rows[r][x];
                    const float w0 = weight[0][level], w1 = weight[1][level];
                    lane[4 * r + 0] = w0 * level;
                    lane[4 * r + 1] = w0;
                    lane[4 * r + 2] = w1 * level;
                    lane[4 * r + 3] = w1;
                }
            }
        };
        // Each strip, once smoothed, adds its share to the result at once.
        auto accumulate = [&](const float *strip, int s) {
            const int first = s * kStripPixels, columns = std::min(kStripPixels, width - first);
            for (int y = 0; y < height; ++y) {
                const std::uint8_t *src =
                    levels.data() + std::size_t(y) * std::size_t(width) + first;
                float *target = result.data() + std::size_t(y) * std::size_t(width) + first;
                const float *row = strip + std::size_t(y) * kStripFloats;
                // Where a share is not 0 the pixel's own weight keeps den
                // well above 0; elsewhere the tiny term only guards 0 / 0.
                float share0[kStripPixels], share1[kStripPixels];
                for (int j = 0; j < kStripPixels; ++j) {
                    const std::uint8_t level = src[std::min(j, columns - 1)];
                    share0[j] = interpolation[0][level];
                    share1[j] = interpolation[1][level];
                }
                float add[kStripPixels];
                for (int j = 0; j < kStripPixels; ++j) {
                    const float *p = row + std::ptrdiff_t(j) * kChannels;
                    add[j] =
                        share0[j] * p[0] / (p[1] + 1e-30f) + share1[j] * p[2] / (p[3] + 1e-30f);
                }
                for (int j = 0; j < columns; ++j)
                    target[j] += add[j];
            }
        };
        forEachRowFrom(load, layer, line);
        forEachColumnStripThen(layer, line, accumulate);
    }
    return result;
}

constexpr int kTile = 64;

#define KESTROV_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))

struct Layer {
    std::array<float, 256> weight, share;
};

// The coarse grid of one call. A layer blurred by the domain Gaussian holds
// nothing finer than sigma, so it is summed into cells of `step` pixels,
// blurred there and interpolated back (Keys) at the pixels of the tile.
struct Grid {
    int step = 1;    // pixels per cell along each axis: 1, 2 or 4
    int cells = 0;   // cells across a tile
    int reach = 0;   // taps of the coarse Gaussian on each side
    int span = 0;    // cells across a tile's neighbourhood
    int stride = 0;  // span rounded up to whole blocks of 16
    int outputs = 0; // blurred cells the interpolation reads: cells + 4
    std::vector<float> spatial;
    // Pixel i of a tile reads blurred cells first[i] .. first[i] + 3.
    std::array<int, kTile> first{};
    std::array<std::array<float, 4>, kTile> cubic{};
};

Grid makeGrid(double sigmaS)
{
    Grid g;
    // Cells of up to half a sigma keep the interpolated layer within a
    // fraction of a level of the one blurred at full resolution.
    g.step = sigmaS >= 8.0 ? 4 : sigmaS >= 4.0 ? 2 : 1;
    g.cells = kTile / g.step;
    // The cell sums are a box of `step` pixels, whose variance the coarse
    // Gaussian leaves out.
    const double boxVariance = (g.step * g.step - 1) / 12.0;
    const double sigmaC = std::sqrt(std::max(sigmaS * sigmaS - boxVariance, 0.01)) / g.step;
    g.reach = std::max(1, int(std::ceil(4.0 * sigmaC)));
    g.outputs = g.cells + 4;
    g.span = g.outputs + 2 * g.reach;
    g.stride = (g.span + 15) / 16 * 16;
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
    int fullStride = 0;
    std::vector<std::uint8_t> region; // step * span pixels square
    std::vector<float> rowW, rowWv;   // one row of cells, summed down
    std::vector<float> cellW, cellWv; // span x stride
    std::vector<float> colW, colWv;   // outputs x stride
    std::vector<float> blurW, blurWv; // outputs x outputs
    std::vector<float> upW, upWv;     // outputs x kTile
    std::vector<float> sum;           // kTile x kTile, by phase when cells are larger than a pixel
    // The tile's levels by phase: column p * cells + m is pixel step * m + p.
    std::vector<std::uint8_t> ownByPhase;
};

// Sums of S x S pixels into the cells, the weights looked up by level and
// the weighted levels made from them.
template <int S>
inline __attribute__((always_inline)) void sumCells(TileWork &t, const Grid &g,
                                                    const float *__restrict weight)
{
    const int span = g.span, stride = g.stride;
    float *__restrict rw = t.rowW.data(), *__restrict rv = t.rowWv.data();
    for (int q = 0; q < span; ++q) {
        const std::uint8_t *__restrict lev = t.region.data() + std::size_t(q) * S * t.fullStride;
        for (int c = 0; c < S * span; ++c) {
            const float w = weight[lev[c]];
            rw[c] = w;
            rv[c] = w * float(lev[c]);
        }
        for (int a = 1; a < S; ++a) {
            const std::uint8_t *__restrict next = lev + std::size_t(a) * t.fullStride;
            for (int c = 0; c < S * span; ++c) {
                const float w = weight[next[c]];
                rw[c] += w;
                rv[c] += w * float(next[c]);
            }
        }
        float *__restrict cw = t.cellW.data() + std::size_t(q) * stride;
        float *__restrict cv = t.cellWv.data() + std::size_t(q) * stride;
        for (int c = 0; c < span; ++c) {
            float w = rw[std::ptrdiff_t(S) * c], v = rv[std::ptrdiff_t(S) * c];
            for (int b = 1; b < S; ++b) {
                w += rw[S * c + b];
                v += rv[S * c + b];
            }
            cw[c] = w;
            cv[c] = v;
        }
    }
}

// One layer over a tile, each pixel's share of it added to t.sum.
KESTROV_CLONES void addLayer(TileWork &t, const Grid &g, const Layer &layer, int th)
{
    const int stride = g.stride, outputs = g.outputs, reach = g.reach;
    const float *spatial = g.spatial.data();
    switch (g.step) {
    case 1: sumCells<1>(t, g, layer.weight.data()); break;
    case 2: sumCells<2>(t, g, layer.weight.data()); break;
    default: sumCells<4>(t, g, layer.weight.data()); break;
    }
    // Coarse Gaussian down the columns, then along the rows, 16 cells at a
    // time so the sums stay in registers across the taps.
    constexpr int kBlock = 16;
    for (int o = 0; o < outputs; ++o) {
        const float *mw = t.cellW.data() + std::size_t(o + reach) * stride;
        const float *mv = t.cellWv.data() + std::size_t(o + reach) * stride;
        float *ow = t.colW.data() + std::size_t(o) * stride,
              *ov = t.colWv.data() + std::size_t(o) * stride;
        for (int c0 = 0; c0 < stride; c0 += kBlock) {
            float aw[kBlock], av[kBlock];
            for (int c = 0; c < kBlock; ++c) {
                aw[c] = spatial[0] * mw[c0 + c];
                av[c] = spatial[0] * mv[c0 + c];
            }
            for (int j = 1; j <= reach; ++j) {
                const float k = spatial[j];
                const std::ptrdiff_t d = std::ptrdiff_t(j) * stride;
                for (int c = 0; c < kBlock; ++c) {
                    aw[c] += k * (mw[c0 + c - d] + mw[c0 + c + d]);
                    av[c] += k * (mv[c0 + c - d] + mv[c0 + c + d]);
                }
            }
            for (int c = 0; c < kBlock; ++c) {
                ow[c0 + c] = aw[c];
                ov[c0 + c] = av[c];
            }
        }
    }
    for (int o = 0; o < outputs; ++o) {
        const float *mw = t.colW.data() + std::size_t(o) * stride + reach;
        const float *mv = t.colWv.data() + std::size_t(o) * stride + reach;
        float *ow = t.blurW.data() + std::size_t(o) * stride,
              *ov = t.blurWv.data() + std::size_t(o) * stride;
        for (int c0 = 0; c0 < outputs; c0 += kBlock) {
            float aw[kBlock], av[kBlock];
            for (int c = 0; c < kBlock; ++c) {
                aw[c] = spatial[0] * mw[c0 + c];
                av[c] = spatial[0] * mv[c0 + c];
            }
            for (int j = 1; j <= reach; ++j) {
                const float k = spatial[j];
                for (int c = 0; c < kBlock; ++c) {
                    aw[c] += k * (mw[c0 + c - j] + mw[c0 + c + j]);
                    av[c] += k * (mv[c0 + c - j] + mv[c0 + c + j]);
                }
            }
            for (int c = 0; c < kBlock; ++c) {
                ow[c0 + c] = aw[c];
                ov[c0 + c] = av[c];
            }
        }
    }
    // Cells of one pixel are the pixels: blurred cell 2 + i is pixel i.
    if (g.step == 1) {
        for (int r = 0; r < th; ++r) {
            const float *den = t.blurW.data() + std::size_t(r + 2) * stride + 2;
            const float *num = t.blurWv.data() + std::size_t(r + 2) * stride + 2;
            const std::uint8_t *own =
                t.region.data() + std::size_t(2 + reach + r) * t.fullStride + (2 + reach);
            float *__restrict sum = t.sum.data() + std::size_t(r) * kTile;
            float share[kTile];
            for (int i = 0; i < kTile; ++i)
                share[i] = layer.share[own[i]];
            for (int i = 0; i < kTile; ++i)
                sum[i] += share[i] * num[i] / std::max(den[i], 1e-30f);
        }
        return;
    }
    // Back to the pixels: along the rows, then down the columns. Along the
    // rows the pixels are taken phase by phase (t.ownByPhase), where each
    // phase's cells are contiguous and the loop vectorises.
    const int cells = g.cells;
    for (int o = 0; o < outputs; ++o) {
        const float *bw = t.blurW.data() + std::size_t(o) * stride,
                    *bv = t.blurWv.data() + std::size_t(o) * stride;
        for (int p = 0; p < g.step; ++p) {
            float *__restrict uw = t.upW.data() + std::size_t(o) * kTile + std::size_t(p) * cells;
            float *__restrict uv = t.upWv.data() + std::size_t(o) * kTile + std::size_t(p) * cells;
            const int f = g.first[std::size_t(p)];
            const auto &k = g.cubic[std::size_t(p)];
            for (int m = 0; m < cells; ++m) {
                uw[m] = k[0] * bw[f + m] + k[1] * bw[f + m + 1] + k[2] * bw[f + m + 2] +
                        k[3] * bw[f + m + 3];
                uv[m] = k[0] * bv[f + m] + k[1] * bv[f + m + 1] + k[2] * bv[f + m + 2] +
                        k[3] * bv[f + m + 3];
            }
        }
    }
    for (int r = 0; r < th; ++r) {
        const int f = g.first[std::size_t(r)];
        const auto &k = g.cubic[std::size_t(r)];
        const float *w0 = t.upW.data() + std::size_t(f) * kTile,
                    *v0 = t.upWv.data() + std::size_t(f) * kTile;
        const std::uint8_t *own = t.ownByPhase.data() + std::size_t(r) * kTile;
        float *__restrict sum = t.sum.data() + std::size_t(r) * kTile;
        float share[kTile];
        for (int i = 0; i < kTile; ++i)
            share[i] = layer.share[own[i]];
        for (int i = 0; i < kTile; ++i) {
            const float den = k[0] * w0[i] + k[1] * w0[i + kTile] + k[2] * w0[i + 2 * kTile] +
                              k[3] * w0[i + 3 * kTile];
            const float num = k[0] * v0[i] + k[1] * v0[i + kTile] + k[2] * v0[i + 2 * kTile] +
                              k[3] * v0[i + 3 * kTile];
            // Where a share is not 0 the pixel's own level keeps den well
            // above 0; elsewhere the floor only guards 0 / 0.
            sum[i] += share[i] * num / std::max(den, 1e-30f);
        }
    }
}

// The same result as smoothLevels, tile by tile: each tile of a depth map
// spans few levels, so only the layers near those levels are computed, and
// only over the tile and its neighbourhood, on the coarse grid.
std::vector<float> smoothLevelsTiled(const Levels &levels, int width, int height, double sigmaS,
                                     double sigmaR)
{
    std::vector<float> result(levels.size(), 0.0f);
    // The error of interpolating between layers is a fraction of sigma
    // itself, so below a few levels they may stand further apart.
    const double spacing =
        std::min((sigmaR < kNarrowLevels ? kNarrowSpacing : kLayerSpacing) * sigmaR, 255.0);
    // Layers 0..last cover 0..255 at `spacing`; one more on each side for
    // the interpolation at the ends.
    const int last = int(std::ceil(255.0 / spacing));
    const Grid g = makeGrid(sigmaS);

    std::vector<Layer> layers(std::size_t(last) + 3);
    for (int k = -1; k <= last + 1; ++k) {
        Layer &layer = layers[std::size_t(k) + 1];
        for (int level = 0; level < 256; ++level) {
            const double d = level - k * spacing;
            const double w = std::exp(-0.5 * d * d / (sigmaR * sigmaR));
            layer.weight[std::size_t(level)] = w < 1e-30 ? 0.0f : float(w);
            layer.share[std::size_t(level)] = float(cubicWeight(d / spacing));
        }
    }

    const int tilesX = (width + kTile - 1) / kTile, tilesY = (height + kTile - 1) / kTile;
    parallelFor(std::size_t(tilesX) * std::size_t(tilesY), [&](std::size_t begin, std::size_t end) {
        TileWork t;
        const int full = g.step * g.span;
        t.fullStride = g.step * g.stride;
        t.region.assign(std::size_t(full) * std::size_t(t.fullStride), 0);
        for (auto *plane : {&t.rowW, &t.rowWv})
            plane->assign(std::size_t(t.fullStride), 0.0f);
        for (auto *plane : {&t.cellW, &t.cellWv})
            plane->assign(std::size_t(g.span) * std::size_t(g.stride), 0.0f);
        for (auto *plane : {&t.colW, &t.colWv, &t.blurW, &t.blurWv})
            plane->assign(std::size_t(g.outputs) * std::size_t(g.stride) +
                              2 * std::size_t(g.reach) + 16,
                          0.0f);
        for (auto *plane : {&t.upW, &t.upWv})
            plane->assign(std::size_t(g.outputs) * kTile, 0.0f);
        t.sum.resize(std::size_t(kTile) * kTile);
        t.ownByPhase.resize(std::size_t(kTile) * kTile);
        const int margin = g.step * (2 + g.reach);
        for (std::size_t i = begin; i < end; ++i) {
            const int x0 = int(i % std::size_t(tilesX)) * kTile,
                      y0 = int(i / std::size_t(tilesX)) * kTile;
            const int tw = std::min(kTile, width - x0), th = std::min(kTile, height - y0);
            // The neighbourhood with the border replicated outwards.
            for (int r = 0; r < full; ++r) {
                const int y = std::clamp(y0 - margin + r, 0, height - 1);
                const std::uint8_t *row = levels.data() + std::size_t(y) * std::size_t(width);
                std::uint8_t *target = t.region.data() + std::size_t(r) * t.fullStride;
                for (int c = 0; c < full; ++c)
                    target[c] = row[std::clamp(x0 - margin + c, 0, width - 1)];
            }
            int low = 255, high = 0;
            for (int r = 0; r < th; ++r)
                for (int c = 0; c < tw; ++c) {
                    const int level =
                        t.region[std::size_t(r + margin) * t.fullStride + std::size_t(c + margin)];
                    low = std::min(low, level);
                    high = std::max(high, level);
                }
            std::fill_n(t.sum.data(), std::size_t(kTile) * kTile, 0.0f);
            // Keys' kernel is 0 from two spacings on: only the layers
            // nearer than that to some level of the tile share.
            const int first = std::max(-1, int(std::floor(low / spacing)) - 1);
            const int stop = std::min(last + 1, int(std::ceil(high / spacing)) + 1);
            // Pixel column i of the tile sits at `column[i]` in ownByPhase and sum.
            std::array<int, kTile> column{};
            for (int i = 0; i < kTile; ++i)
                column[std::size_t(i)] = g.step == 1 ? i : (i % g.step) * g.cells + i / g.step;
            for (int r = 0; r < kTile; ++r)
                for (int i = 0; i < kTile; ++i)
                    t.ownByPhase[std::size_t(r) * kTile + std::size_t(column[std::size_t(i)])] =
                        t.region[std::size_t(r + margin) * t.fullStride + std::size_t(i + margin)];
            for (int k = first; k <= stop; ++k)
                addLayer(t, g, layers[std::size_t(k) + 1], th);
            for (int r = 0; r < th; ++r) {
                const float *sum = t.sum.data() + std::size_t(r) * kTile;
                float *target =
                    result.data() + std::size_t(y0 + r) * std::size_t(width) + std::size_t(x0);
                for (int i = 0; i < tw; ++i)
                    target[i] = sum[column[std::size_t(i)]];
            }
        }
    });
    return result;
}

// Eight floats, computed as one vector on every target.
typedef float Floats8 __attribute__((vector_size(32)));
typedef std::int32_t Ints8 __attribute__((vector_size(32)));

// 2^x within a few millionths: a polynomial on the fraction and the
// exponent set in the bits. Held at 2^-100 below, clear of denormals. In
// place, as vectors passed by value would depend on the target's ABI.
inline __attribute__((always_inline)) void exp2Near(Floats8 &x)
{
    // max(x, -100) as arithmetic: |x + 100| by clearing the sign bit.
    const Floats8 above = x + 100.0f;
    const Floats8 size = __builtin_bit_cast(Floats8, __builtin_bit_cast(Ints8, above) & 0x7FFFFFFF);
    const Floats8 clamped = 0.5f * (x - 100.0f + size);
    // Adding 1.5 * 2^23 rounds to a whole number, which then stands in the
    // low bits of the sum.
    constexpr float kRound = 12582912.0f;
    const Floats8 rounded = clamped + kRound;
    const Floats8 f = clamped - (rounded - kRound);
    const Ints8 whole = __builtin_bit_cast(Ints8, rounded) - std::bit_cast<std::int32_t>(kRound);
    const Floats8 p =
        1.0f + f * (0.6931472f +
                    f * (0.2402265f + f * (0.05550411f + f * (0.009618129f + f * 0.001333356f))));
    x = p * __builtin_bit_cast(Floats8, (whole + 127) << 23);
}

inline __attribute__((always_inline)) void load8(const float *p, Floats8 &v)
{
    std::memcpy(&v, p, sizeof v);
}

// A neighbour of the direct sum: its row at its offset, and log2 of its
// spatial weight.
struct Tap {
    const float *row = nullptr;
    float logSpatial = 0.0f;
};

// One row of the direct sum over the taps, each weight a single exp2,
// eight pixels at a time with their sums in registers.
KESTROV_CLONES void directRow(const float *centre, const Tap *taps, int count, int width,
                              float rate, float *target)
{
    for (int x = 0; x < width; x += 8) {
        Floats8 num{}, den{}, c;
        load8(centre + x, c);
        for (int k = 0; k < count; ++k) {
            Floats8 v;
            load8(taps[k].row + x, v);
            const Floats8 d = v - c;
            Floats8 w = rate * d * d + taps[k].logSpatial;
            exp2Near(w);
            num += w * v;
            den += w;
        }
        // The centre's own weight is 1: den >= 1.
        const Floats8 mean = num / den;
        float values[8];
        std::memcpy(values, &mean, sizeof values);
        std::copy_n(values, std::min(8, width - x), target + x);
    }
}

// For small domain sigmas the sum itself, over the neighbours within 4
// sigma (the weight beyond is below 2^-11 of the whole, a tenth of a level
// at most), on a float copy of the levels with the border replicated.
std::vector<float> smoothLevelsDirect(const Levels &levels, int width, int height, double sigmaS,
                                      double sigmaR)
{
    const int reach = int(std::ceil(4.0 * sigmaS));
    const int paddedWidth = width + 2 * reach;
    // The last block of a row reads up to 7 floats past it: one block more.
    std::vector<float> padded(std::size_t(paddedWidth) * std::size_t(height + 2 * reach) + 8);
    parallelFor(std::size_t(height) + 2 * std::size_t(reach),
                [&](std::size_t begin, std::size_t end) {
                    for (std::size_t r = begin; r < end; ++r) {
                        const std::uint8_t *row =
                            levels.data() + std::size_t(std::clamp(int(r) - reach, 0, height - 1)) *
                                                std::size_t(width);
                        float *target = padded.data() + r * std::size_t(paddedWidth);
                        for (int c = 0; c < paddedWidth; ++c)
                            target[c] = float(row[std::clamp(c - reach, 0, width - 1)]);
                    }
                });
    const double log2e = 1.0 / std::log(2.0);
    const auto rate = float(-0.5 / (sigmaR * sigmaR) * log2e);
    std::vector<float> result(levels.size());
    parallelFor(std::size_t(height), [&](std::size_t begin, std::size_t end) {
        std::vector<Tap> taps;
        for (std::size_t y = begin; y < end; ++y) {
            const float *centre = padded.data() +
                                  (y + std::size_t(reach)) * std::size_t(paddedWidth) +
                                  std::size_t(reach);
            taps.clear();
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const double squared = double(dx * dx + dy * dy);
                    if (squared > 16.0 * sigmaS * sigmaS)
                        continue;
                    taps.push_back({centre + std::ptrdiff_t(dy) * paddedWidth + dx,
                                    float(-0.5 * squared / (sigmaS * sigmaS) * log2e)});
                }
            directRow(centre, taps.data(), int(taps.size()), width, rate,
                      result.data() + y * std::size_t(width));
        }
    });
    return result;
}

// A narrow range sigma needs many layers over the whole picture but few
// over any one tile, and the coarse grid makes each layer cheap once the
// domain sigma allows cells of two pixels: there the tiled sum wins,
// measured on depth maps. Otherwise, and while the neighbourhood would be
// large, the recursive layers, whose cost does not grow with sigma.
constexpr double kTiledBelowLevels = 40.0;
constexpr double kTiledOnCellsBelowLevels = 1000.0;
constexpr double kTiledUpToDomain = 8.0;
// The direct sum's cost grows with the square of the domain sigma; up to
// this it is the faster, measured on depth maps at every range sigma.
constexpr double kDirectUpToDomain = 1.0;

std::vector<float> smoothChannel(const Levels &levels, int width, int height, double sigmaS,
                                 double sigmaR)
{
    if (sigmaS <= kDirectUpToDomain)
        return smoothLevelsDirect(levels, width, height, sigmaS, sigmaR);
    const bool cells = makeGrid(sigmaS).step > 1;
    if (sigmaS <= kTiledUpToDomain &&
        (sigmaR < kTiledBelowLevels || (cells && sigmaR < kTiledOnCellsBelowLevels)))
        return smoothLevelsTiled(levels, width, height, sigmaS, sigmaR);
    return smoothLevels(levels, width, height, sigmaS, sigmaR);
}

void writeChannel(const std::vector<float> &values, TFImage &out, int shift)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        float v = values[i] + 0.5f;
        v = v >= 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f;
        out.pixels[i] =
            (out.pixels[i] & ~(TFColor32(0xFF) << shift)) | (TFColor32(std::uint8_t(v)) << shift);
    }
}

} // namespace

void bilateralSmooth(const TFImage &in, TFImage &out, double domainSigma, double rangeSigma)
{
    const std::size_t count = std::size_t(in.width) * std::size_t(in.height);
    if (greyLike(in)) {
        const std::vector<float> grey =
            smoothChannel(channelLevels(in, 0), in.width, in.height, domainSigma, rangeSigma);
        // All three channels in one pass; alpha from the input.
        parallelFor(count, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                float v = grey[i] + 0.5f;
                v = v >= 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f;
                out.pixels[i] =
                    (in.pixels[i] & 0xFF000000u) | (TFColor32(std::uint8_t(v)) * 0x010101u);
            }
        });
        return;
    }
    // Alpha passes through; red, green and blue are written below.
    std::copy(in.pixels, in.pixels + count, out.pixels);
    for (int shift : {0, 8, 16})
        writeChannel(
            smoothChannel(channelLevels(in, shift), in.width, in.height, domainSigma, rangeSigma),
            out, shift);
}

} // namespace kestrov
