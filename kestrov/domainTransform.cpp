#include "kestrov/domainTransform.h"

#include "kestrov/lineKernels.h"
#include "kestrov/linePasses.h"
#include "kestrov/planePasses.h"
#include "kestrov/targetClones.h"
#include "kestrov/vectorMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <emmintrin.h>

namespace kestrov {

namespace {

constexpr int kIterations = 3;

// Colour pictures are kept as blocks of 16 rows: element x of a block holds
// pixel x of each of its rows, four channels each ([block][x][row][channel],
// 64 floats). A row pass runs along a block in place with full vectors and
// no transposing; a column pass runs down the rows inside each element,
// several elements side by side, and hands over to the next block through
// its neighbour's first or last row. The feedbacks to the left neighbour
// are laid out the same way, one float per pixel ([block][x][row]); those
// to the upper one as the steps they come from, one byte per pixel, looked
// up in the iteration's table: a quarter of the memory to go through on
// each of the six column sweeps.
constexpr int R = kStripPixels;
constexpr int E = R * kChannels;
// Elements worked on together: enough independent column recursions to
// hide the latency of one, and a chunk small enough that the passes that
// follow each other on it find it in the first cache.
constexpr int C = 8;
// Chunks fetched ahead. A column pass visits each line of its elements
// first in strides of an element, which the hardware does not see coming.
constexpr int kAhead = 3;

typedef float Floats4 __attribute__((vector_size(16)));
typedef std::uint32_t Words8 __attribute__((vector_size(32)));

// Largest channel difference of eight pixel pairs, as words.
inline __attribute__((always_inline)) void largestSteps(const TFColor32 *a, const TFColor32 *b,
                                                        std::uint32_t *steps)
{
    Bytes32 p, q;
    loadVector(p, a);
    loadVector(q, b);
    Bytes32 d = (p > q ? p : q) - (p > q ? q : p);
    Bytes32 s = reinterpret_cast<Bytes32>(reinterpret_cast<Words8>(d) >> 8);
    d = d > s ? d : s;
    s = reinterpret_cast<Bytes32>(reinterpret_cast<Words8>(d) >> 16);
    d = d > s ? d : s;
    storeVector(steps, reinterpret_cast<Words8>(d) & 0xFF);
}

inline std::uint32_t largestStep(std::uint32_t p, std::uint32_t q)
{
    int most = 0;
    for (int c = 0; c < 32; c += 8)
        most = std::max(most, std::abs(int((p >> c) & 0xFF) - int((q >> c) & 0xFF)));
    return std::uint32_t(most);
}

// Each iteration halves sigma_H, which squares every feedback a^d: done on
// the fly rather than by writing the feedbacks back.
template <int S, class V>
inline __attribute__((always_inline)) void raise(V &w)
{
    for (int i = 0; i < S; ++i)
        w *= w;
}

// A chunk is elements x..x+n-1 of a block, n <= C; the helpers below work
// on one.

// The chunk's pixels from block b of the picture, and its feedbacks from
// the steps between neighbours. Rows past the picture repeat its last row.
inline __attribute__((always_inline)) void loadChunk(const TFImage &source, int b, int x, int n,
                                                     const float *lut, float *elements, float *left,
                                                     std::uint8_t *up)
{
    const int w = source.width, h = source.height;
    std::uint32_t toLeft[C], toUp[C];
    for (int r = 0; r < R; ++r) {
        const int y = std::min(b * R + r, h - 1);
        const TFColor32 *row = source.pixels + std::size_t(y) * std::size_t(w) + x;
        const TFColor32 *above = y > 0 ? row - w : row;
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(row);
        float *e = elements + std::size_t(x) * E + r * kChannels;
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < kChannels; ++c)
                e[std::size_t(i) * E + c] = float(bytes[4 * i + c]);
        if (n == C && x > 0) {
            largestSteps(row, above, toUp);
            largestSteps(row, row - 1, toLeft);
        } else {
            for (int i = 0; i < n; ++i) {
                toUp[i] = largestStep(row[i], above[i]);
                toLeft[i] = x + i > 0 ? largestStep(row[i], row[i - 1]) : 0;
            }
        }
        for (int i = 0; i < n; ++i) {
            left[std::size_t(x + i) * R + r] = lut[toLeft[i]];
            up[std::size_t(x + i) * R + r] = std::uint8_t(toUp[i]);
        }
    }
}

// The 16 feedbacks of an element as the channels of its eight vectors.
template <int S>
inline __attribute__((always_inline)) void spread(const float *weights, Floats8 (&out)[8])
{
    for (int q = 0; q < 4; ++q) {
        Floats4 four;
        loadVector(four, weights + 4 * q);
        raise<S>(four);
        const Floats8 both = __builtin_shufflevector(four, four, 0, 1, 2, 3, 0, 1, 2, 3);
        out[2 * q] = __builtin_shufflevector(both, both, 0, 0, 0, 0, 5, 5, 5, 5);
        out[2 * q + 1] = __builtin_shufflevector(both, both, 2, 2, 2, 2, 7, 7, 7, 7);
    }
}

// One element of the row pass: e moves towards `last`, the element before
// it in the pass, by the feedbacks f, and becomes the new `last`.
template <int S>
inline __attribute__((always_inline)) void rowStep(float *e, const float *f, Floats8 (&last)[8])
{
    Floats8 w[8];
    spread<S>(f, w);
    for (int i = 0; i < 8; ++i) {
        Floats8 cur;
        loadVector(cur, e + 8 * i);
        cur += w[i] * (last[i] - cur);
        storeVector(e + 8 * i, cur);
        last[i] = cur;
    }
}

// The row pass forward over a chunk, on from `last`; element 0 starts it.
template <int S>
inline __attribute__((always_inline)) void rowsForward(float *elements, int x, int n,
                                                       const float *weights, Floats8 (&last)[8])
{
    for (int i = x; i < x + n; ++i) {
        float *e = elements + std::size_t(i) * E;
        if (i == 0)
            for (int k = 0; k < 8; ++k)
                loadVector(last[k], e + 8 * k);
        else
            rowStep<S>(e, weights + std::size_t(i) * R, last);
    }
}

// Backward, the chunk's elements last first; element w - 1 starts it.
template <int S>
inline __attribute__((always_inline)) void rowsBackward(float *elements, int x, int n, int w,
                                                        const float *weights, Floats8 (&last)[8])
{
    for (int i = x + n - 1; i >= x; --i) {
        float *e = elements + std::size_t(i) * E;
        if (i == w - 1)
            for (int k = 0; k < 8; ++k)
                loadVector(last[k], e + 8 * k);
        else
            rowStep<S>(e, weights + std::size_t(i + 1) * R, last);
    }
}

// Down the first `rows` rows of N elements (n when N is 0) from `e`, on
// from row 15 of the same elements in the block above, if any; `steps`
// are theirs to the row above ([element][row]), `lut` the feedbacks.
template <int N>
inline __attribute__((always_inline)) void downElements(float *e, const float *above, int rows,
                                                        const std::uint8_t *steps, int n,
                                                        const float *lut)
{
    const int count = N ? N : n;
    Pixel4 last[C];
    int r = 0;
    if (above) {
        for (int j = 0; j < count; ++j)
            loadVector(last[j], above + std::size_t(j) * E + (R - 1) * kChannels);
    } else {
        for (int j = 0; j < count; ++j)
            loadVector(last[j], e + std::size_t(j) * E);
        r = 1;
    }
    for (; r < rows; ++r)
        for (int j = 0; j < count; ++j) {
            float *p = e + std::size_t(j) * E + r * kChannels;
            Pixel4 cur;
            loadVector(cur, p);
            cur += lut[steps[j * R + r]] * (last[j] - cur);
            storeVector(p, cur);
            last[j] = cur;
        }
}

// Rounded to the nearest level and clamped to 0..255; NaN gives 0.
inline __attribute__((always_inline)) __m128i levels(const Pixel4 &p)
{
    const __m128 v =
        _mm_min_ps(_mm_max_ps(_mm_add_ps(__m128(p), _mm_set1_ps(0.5f)), _mm_setzero_ps()),
                   _mm_set1_ps(255.0f));
    return _mm_cvttps_epi32(v);
}

// `count` pixels into the record.
inline __attribute__((always_inline)) void storePixels(const Pixel4 *pixels, int count,
                                                       TFColor32 *target)
{
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i low = _mm_packs_epi32(levels(pixels[i]), levels(pixels[i + 1]));
        const __m128i high = _mm_packs_epi32(levels(pixels[i + 2]), levels(pixels[i + 3]));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(target + i), _mm_packus_epi16(low, high));
    }
    for (; i < count; ++i) {
        const __m128i v = levels(pixels[i]);
        target[i] = TFColor32(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(v, v), v)));
    }
}

// Up the first `rows` rows, on from row 0 of the block below, if any (one
// pixel every `belowStride` floats), whose steps to this block's last row
// are `belowSteps`. The first row of the result goes to `keep` (a pixel
// every 4 floats) if given. The last pass writes each row into the record
// at `out` (row 0, `outStride` pixels a row) instead of back into e.
template <int N, bool Last>
inline __attribute__((always_inline)) void
upElements(float *e, const float *below, std::size_t belowStride, int rows,
           const std::uint8_t *steps, const std::uint8_t *belowSteps, int n, const float *lut,
           float *keep, TFColor32 *out, std::size_t outStride)
{
    const int count = N ? N : n;
    Pixel4 last[C];
    auto step = [&](int r, const std::uint8_t *s) __attribute__((always_inline))
    {
        for (int j = 0; j < count; ++j) {
            float *p = e + std::size_t(j) * E + r * kChannels;
            Pixel4 cur;
            loadVector(cur, p);
            cur += lut[s[j * R]] * (last[j] - cur);
            if (!Last)
                storeVector(p, cur);
            last[j] = cur;
        }
        if (Last)
            storePixels(last, count, out + std::size_t(r) * outStride);
    };
    int r = rows - 1;
    if (below) {
        for (int j = 0; j < count; ++j)
            loadVector(last[j], below + std::size_t(j) * belowStride);
        step(r, belowSteps);
    } else {
        for (int j = 0; j < count; ++j)
            loadVector(last[j], e + std::size_t(j) * E + r * kChannels);
        if (Last)
            storePixels(last, count, out + std::size_t(r) * outStride);
    }
    for (--r; r >= 0; --r)
        step(r, steps + r + 1);
    if (keep)
        for (int j = 0; j < count; ++j)
            storeVector(keep + std::size_t(j) * kChannels, last[j]);
}

inline __attribute__((always_inline)) void fetch(const void *p, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; i += 64)
        __builtin_prefetch(static_cast<const char *>(p) + i);
}

// What one visit of a block does to each chunk, in this order: the column
// pass up from the block below, the picture's rows read in, the row pass
// forward; then, chunks last first, the row pass backward and the column
// pass down from the block above (straight away when there is no row
// pass). Chunks follow each other in memory order, and the passes on one
// chunk follow each other while it is in the first cache.
struct BlockVisit {
    float *block = nullptr;
    int width = 0, rows = 0;          // elements; rows of the block in the picture
    float *left = nullptr;            // this block's feedbacks to the left
    std::uint8_t *up = nullptr;       // its steps to the row above
    int rowSquarings = -1;            // -1: no row pass
    const float *columnLut = nullptr; // feedbacks of the column pass by step
    // Column pass up, on from the first row of the block below (a pixel
    // every belowStride floats) and its steps; the block's own first
    // row is kept in `keep` if given, before a row pass changes it.
    bool columnsUp = false;
    const float *below = nullptr;
    const std::uint8_t *upBelow = nullptr;
    std::size_t belowStride = E;
    float *keep = nullptr;
    TFImage *out = nullptr; // the last pass up writes here, not the block
    int firstRow = 0;
    // The first visit reads block `index` of the picture and measures the
    // steps into left, as feedbacks by lut, and up.
    const TFImage *source = nullptr;
    int index = 0;
    const float *lut = nullptr;
    // Column pass down, on from the block above, if any.
    bool columnsDown = false;
    const float *above = nullptr;
};

KESTROV_CLONES void visitBlock(const BlockVisit &v)
{
    const int w = v.width;
    float *const block = v.block;
    const bool rows = v.rowSquarings >= 0, downFirst = v.columnsDown && !rows;
    Floats8 last[8];
    auto down = [&](int x, int n) {
        float *e = block + std::size_t(x) * E;
        const float *a = v.above ? v.above + std::size_t(x) * E : nullptr;
        const std::uint8_t *s = v.up + std::size_t(x) * R;
        if (n == C)
            downElements<C>(e, a, v.rows, s, C, v.columnLut);
        else
            downElements<0>(e, a, v.rows, s, n, v.columnLut);
    };
    for (int x = 0; x < w; x += C) {
        const int n = std::min(C, w - x);
        if (x + kAhead * C < w) {
            const std::size_t ahead = std::size_t(x) + std::size_t(kAhead) * C;
            fetch(block + ahead * E, C * E * sizeof(float));
            if (v.columnsUp || v.columnsDown)
                fetch(v.up + ahead * R, C * R);
            if (rows)
                fetch(v.left + ahead * R, C * R * sizeof(float));
            if (v.source)
                for (int r = 0; r < R; ++r) {
                    const int y = std::min(v.index * R + r, v.source->height - 1);
                    __builtin_prefetch(v.source->pixels + std::size_t(y) * std::size_t(w) + ahead);
                }
        }
        float *e = block + std::size_t(x) * E;
        if (v.columnsUp) {
            const float *b = v.below ? v.below + std::size_t(x) * v.belowStride : nullptr;
            const std::uint8_t *bs = v.below ? v.upBelow + std::size_t(x) * R : nullptr;
            const std::uint8_t *s = v.up + std::size_t(x) * R;
            float *keep = v.keep ? v.keep + std::size_t(x) * kChannels : nullptr;
            TFColor32 *target = v.out ? v.out->pixels + std::size_t(v.firstRow) * w + x : nullptr;
            if (!v.out && n == C)
                upElements<C, false>(e, b, v.belowStride, v.rows, s, bs, C, v.columnLut, keep,
                                     nullptr, 0);
            else if (!v.out)
                upElements<0, false>(e, b, v.belowStride, v.rows, s, bs, n, v.columnLut, keep,
                                     nullptr, 0);
            else if (n == C)
                upElements<C, true>(e, b, v.belowStride, v.rows, s, bs, C, v.columnLut, keep,
                                    target, std::size_t(w));
            else
                upElements<0, true>(e, b, v.belowStride, v.rows, s, bs, n, v.columnLut, keep,
                                    target, std::size_t(w));
        }
        if (v.source)
            loadChunk(*v.source, v.index, x, n, v.lut, block, v.left, v.up);
        if (downFirst)
            down(x, n);
        switch (v.rowSquarings) {
        case 0: rowsForward<0>(block, x, n, v.left, last); break;
        case 1: rowsForward<1>(block, x, n, v.left, last); break;
        case 2: rowsForward<2>(block, x, n, v.left, last); break;
        default: break;
        }
    }
    if (!rows)
        return;
    for (int x = (w - 1) / C * C; x >= 0; x -= C) {
        const int n = std::min(C, w - x);
        switch (v.rowSquarings) {
        case 0: rowsBackward<0>(block, x, n, w, v.left, last); break;
        case 1: rowsBackward<1>(block, x, n, w, v.left, last); break;
        default: rowsBackward<2>(block, x, n, w, v.left, last); break;
        }
        if (v.columnsDown)
            down(x, n);
    }
}

// The column pass over elements first..first+count-1 of every block, down
// and straight back up while they are in cache; the last iteration also
// writes them into `out`.
KESTROV_CLONES void columnGroup(float *image, int w, int h, const std::uint8_t *up, int first,
                                int count, const float *lut, TFImage *out)
{
    const int blocks = (h + R - 1) / R;
    const std::size_t blockFloats = std::size_t(w) * E, blockSteps = std::size_t(w) * R;
    for (int x = first; x < first + count; x += C) {
        const int n = std::min(C, first + count - x);
        for (int b = 0; b < blocks; ++b) {
            float *e = image + b * blockFloats + std::size_t(x) * E;
            const std::uint8_t *s = up + b * blockSteps + std::size_t(x) * R;
            if (b + 2 < blocks) {
                fetch(e + 2 * blockFloats, std::size_t(n) * E * sizeof(float));
                fetch(s + 2 * blockSteps, std::size_t(n) * R);
            }
            const float *a = b > 0 ? e - blockFloats : nullptr;
            const int rows = std::min(R, h - b * R);
            if (n == C)
                downElements<C>(e, a, rows, s, C, lut);
            else
                downElements<0>(e, a, rows, s, n, lut);
        }
        // The last pass writes the record instead of the blocks: the first
        // row of each block is kept here for the one above.
        Pixel4 kept[C];
        for (int b = blocks - 1; b >= 0; --b) {
            float *e = image + b * blockFloats + std::size_t(x) * E;
            const std::uint8_t *s = up + b * blockSteps + std::size_t(x) * R;
            const bool bottom = b + 1 == blocks;
            const std::uint8_t *fromBelow = bottom ? nullptr : s + blockSteps;
            const int rows = std::min(R, h - b * R);
            if (out) {
                float *keep = reinterpret_cast<float *>(kept);
                const float *below = bottom ? nullptr : keep;
                TFColor32 *target = out->pixels + std::size_t(b) * R * std::size_t(w) + x;
                if (n == C)
                    upElements<C, true>(e, below, kChannels, rows, s, fromBelow, C, lut, keep,
                                        target, std::size_t(w));
                else
                    upElements<0, true>(e, below, kChannels, rows, s, fromBelow, n, lut, keep,
                                        target, std::size_t(w));
            } else {
                const float *below = bottom ? nullptr : e + blockFloats;
                if (n == C)
                    upElements<C, false>(e, below, E, rows, s, fromBelow, C, lut, nullptr, nullptr,
                                         0);
                else
                    upElements<0, false>(e, below, E, rows, s, fromBelow, n, lut, nullptr, nullptr,
                                         0);
            }
        }
    }
}

// The colour picture through the passes above, into `out`.
void colourDomainTransform(const TFImage &source, TFImage &out, const std::array<float, 256> &lut)
{
    const int w = source.width, h = source.height, blocks = (h + R - 1) / R;
    const std::size_t blockFloats = std::size_t(w) * E, blockWeights = std::size_t(w) * R;
    // One block of memory for all: see greyDomainTransform.
    const std::size_t imageFloats = std::size_t(blocks) * blockFloats,
                      leftFloats = std::size_t(blocks) * blockWeights;
    Floats storage = allocateFloats(imageFloats + leftFloats + leftFloats / sizeof(float));
    float *const image = storage.get(), *const left = image + imageFloats;
    auto *const up = reinterpret_cast<std::uint8_t *>(left + leftFloats);
    // The column pass of each iteration by step: lut squared once more.
    std::array<std::array<float, 256>, kIterations> luts{lut};
    for (int i = 1; i < kIterations; ++i)
        for (int s = 0; s < 256; ++s)
            luts[i][s] = luts[i - 1][s] * luts[i - 1][s];
    auto visit = [&](int b) {
        BlockVisit v;
        v.block = image + std::size_t(b) * blockFloats;
        v.width = w;
        v.rows = std::min(R, h - b * R);
        v.left = left + std::size_t(b) * blockWeights;
        v.up = up + std::size_t(b) * blockWeights;
        v.index = b;
        return v;
    };
    // The edges are measured before anything is written, so out may be source.
    if (threadLimit() <= 1) {
        // One core: the column pass of a block follows straight on the row
        // pass that finished it, down the picture for the forward half and
        // up it for the backward half, which the next row pass follows.
        // Six sweeps through the picture in all.
        std::vector<float> kept(std::size_t(w) * kChannels);
        for (int b = 0; b < blocks; ++b) {
            BlockVisit v = visit(b);
            v.source = &source;
            v.lut = lut.data();
            v.rowSquarings = 0;
            v.columnsDown = true;
            v.columnLut = luts[0].data();
            v.above = b > 0 ? v.block - blockFloats : nullptr;
            visitBlock(v);
        }
        for (int iteration = 0; iteration < kIterations; ++iteration) {
            const bool last = iteration + 1 == kIterations;
            for (int b = blocks - 1; b >= 0; --b) {
                BlockVisit v = visit(b);
                v.columnsUp = true;
                v.columnLut = luts[iteration].data();
                if (b + 1 < blocks) {
                    v.below = kept.data();
                    v.belowStride = kChannels;
                    v.upBelow = v.up + blockWeights;
                }
                v.keep = kept.data();
                if (last) {
                    v.out = &out;
                    v.firstRow = b * R;
                } else {
                    v.rowSquarings = iteration + 1;
                }
                visitBlock(v);
            }
            if (!last)
                for (int b = 0; b < blocks; ++b) {
                    BlockVisit v = visit(b);
                    v.columnsDown = true;
                    v.columnLut = luts[iteration + 1].data();
                    v.above = b > 0 ? v.block - blockFloats : nullptr;
                    visitBlock(v);
                }
        }
        return;
    }
    // Several: each pass across the threads, the row pass by blocks and the
    // column pass by groups of elements.
    const int groups = (w + C - 1) / C;
    for (int iteration = 0; iteration < kIterations; ++iteration) {
        parallelFor(std::size_t(blocks), [&](std::size_t begin, std::size_t end) {
            for (std::size_t b = begin; b < end; ++b) {
                BlockVisit v = visit(int(b));
                if (iteration == 0) {
                    v.source = &source;
                    v.lut = lut.data();
                }
                v.rowSquarings = iteration;
                visitBlock(v);
            }
        });
        TFImage *target = iteration + 1 == kIterations ? &out : nullptr;
        parallelFor(std::size_t(groups), [&](std::size_t begin, std::size_t end) {
            const int first = int(begin) * C, count = std::min(w, int(end) * C) - first;
            columnGroup(image, w, h, up, first, count, luts[iteration].data(), target);
        });
    }
}

// Grey pictures (red = green = blue, one alpha throughout) are smoothed as
// one plane: kStripFloats grey pixels per lane instead of 16 of four
// channels. The plane is stored as strips of kStripFloats columns.
constexpr int G = kPlaneStrip;

bool greyWithOneAlpha(const TFImage &in)
{
    const std::size_t count = std::size_t(in.width) * std::size_t(in.height);
    const TFColor32 alpha = in.pixels[0] & 0xFF000000u;
    for (std::size_t i = 0; i < count; ++i) {
        const TFColor32 p = in.pixels[i];
        const TFColor32 b = p & 0xFF;
        if ((p & 0xFF000000u) != alpha || (((p >> 8) & 0xFF) != b) || (((p >> 16) & 0xFF) != b))
            return false;
    }
    return true;
}

// A plane through the passes: value(x, y) gives its samples, feedback(a, b)
// the feedback between two samples a and b, and store(y, first, columns,
// row) takes the result, a row of a strip at a time.
template <class Value, class Feedback, class Store>
void planeDomainTransform(int w, int h, Value &&value, Feedback &&feedback, Store &&store)
{
    const int strips = (w + G - 1) / G, blocks = (h + G - 1) / G, paddedHeight = blocks * G;
    const std::size_t stripSize = std::size_t(paddedHeight) * G;
    // Plane, then lanes ([block][x][row]) for the rows and ([strip][y][column])
    // for the columns, as one block: malloc then keeps it for the next call
    // where three smaller ones would each be returned to the system and
    // faulted in anew.
    const std::size_t planeFloats = std::size_t(strips) * stripSize,
                      leftFloats = std::size_t(blocks) * std::size_t(w) * G;
    Floats storage =
        allocateFloats(planeFloats + leftFloats + std::size_t(strips) * std::size_t(h) * G);
    float *const plane = storage.get(), *const left = plane + planeFloats,
                 *const up = left + leftFloats;
    // Columns past the picture are filtered along; keep them finite.
    if (w % G != 0) {
        std::fill_n(plane + std::size_t(strips - 1) * stripSize, stripSize, 0.0f);
        std::fill_n(up + std::size_t(strips - 1) * std::size_t(h) * G, std::size_t(h) * G, 0.0f);
    }
    parallelFor(std::size_t(blocks), [&](std::size_t begin, std::size_t end) {
        for (std::size_t b = begin; b < end; ++b)
            for (int r = 0; r < G; ++r) {
                // Rows past the picture repeat its last row, as the lanes do.
                const int y = std::min(int(b) * G + r, h - 1);
                float *lanes = left + b * std::size_t(w) * G + std::size_t(r);
                lanes[0] = feedback(value(0, y), value(0, y));
                for (int x = 1; x < w; ++x)
                    lanes[std::size_t(x) * G] = feedback(value(x, y), value(x - 1, y));
                if (int(b) * G + r >= h)
                    continue;
                const int above = std::max(y - 1, 0);
                for (int s = 0; s < strips; ++s) {
                    float *target = up + (std::size_t(s) * std::size_t(h) + std::size_t(y)) * G;
                    const int first = s * G, columns = std::min(G, w - first);
                    for (int j = 0; j < columns; ++j)
                        target[j] = feedback(value(first + j, y), value(first + j, above));
                }
            }
    });

    int iteration = 0;
    auto rowPass = [&](std::size_t begin, std::size_t end) {
        float *lanes = scratch(std::size_t(w) * G, 2);
        for (std::size_t b = begin; b < end; ++b) {
            const int first = int(b) * G;
            if (iteration == 0) {
                for (int r = 0; r < G; ++r) {
                    const int y = std::min(first + r, h - 1);
                    for (int x = 0; x < w; ++x)
                        lanes[std::size_t(x) * G + std::size_t(r)] = float(value(x, y));
                }
            } else {
                for (int s = 0; s < strips; ++s)
                    stripToLanes(plane + std::size_t(s) * stripSize, first, h,
                                 lanes + std::size_t(s) * G * G, std::min(G, w - s * G));
            }
            feedbackLanes(lanes, w, left + b * std::size_t(w) * G, iteration);
            for (int s = 0; s < strips; ++s)
                lanesToStrip(lanes + std::size_t(s) * G * G, first,
                             plane + std::size_t(s) * stripSize, std::min(G, w - s * G));
        }
    };
    auto columnPass = [&](std::size_t begin, std::size_t end) {
        for (std::size_t s = begin; s < end; ++s) {
            float *strip = plane + s * stripSize;
            feedbackLanes(strip, h, up + s * std::size_t(h) * G, iteration);
            if (iteration + 1 < kIterations)
                continue;
            const int first = int(s) * G, columns = std::min(G, w - first);
            for (int y = 0; y < h; ++y)
                store(y, first, columns, static_cast<const float *>(strip + std::size_t(y) * G));
        }
    };
    // The edges are measured before anything is written, so the result may
    // replace the samples.
    for (; iteration < kIterations; ++iteration) {
        parallelFor(std::size_t(blocks), rowPass);
        parallelFor(std::size_t(strips), columnPass);
    }
}

void greyDomainTransform(const TFImage &source, TFImage &out, const std::array<float, 256> &lut)
{
    const std::size_t w = std::size_t(source.width);
    const TFColor32 *const in = source.pixels;
    planeDomainTransform(
        source.width, source.height,
        [in, w](int x, int y) { return int(in[std::size_t(y) * w + std::size_t(x)] & 0xFF); },
        [&lut](int a, int b) { return lut[std::size_t(std::abs(a - b))]; },
        [&](int y, int first, int columns, const float *row) {
            // Locals, not captures: a pixel stored could otherwise be the
            // alpha read, which keeps the loop from vectorising.
            const TFColor32 alpha = source.pixels[0] & 0xFF000000u;
            TFColor32 *const target = out.pixels + std::size_t(y) * w + std::size_t(first);
            for (int j = 0; j < columns; ++j) {
                const auto v = TFColor32(std::min(std::max(0.0f, row[j] + 0.5f), 255.0f));
                target[j] = alpha | (v << 16) | (v << 8) | v;
            }
        });
}

// Feedback over a step of s levels: feedback^(1 + (sigma / edge sigma) * s / range).
double feedbackFor(double sigma)
{
    const double sigmaH = sigma * std::sqrt(3.0) * std::pow(2.0, kIterations - 1) /
                          std::sqrt(std::pow(4.0, kIterations) - 1.0);
    return std::exp(-std::sqrt(2.0) / sigmaH);
}

} // namespace

void domainTransformBlur(const TFImage &source, TFImage &out, double sigma)
{
    const double feedback = feedbackFor(sigma);
    // Distance across a step of s levels: 1 + (sigma / edge sigma) * s / 255.
    std::array<float, 256> lut{};
    for (int s = 0; s < 256; ++s)
        lut[s] = float(std::pow(feedback, 1.0 + sigma / kEdgeSigma * s / 255.0));
    if (greyWithOneAlpha(source)) {
        greyDomainTransform(source, out, lut);
        return;
    }
    colourDomainTransform(source, out, lut);
}

void domainTransformPlane(const float *in, float *out, int width, int height, double sigma,
                          double range)
{
    // The table above at 65536 steps over the range: exact for 16-bit
    // samples, and for floats a distance off by under 1 / 131070 of the
    // range's, far below what the eye or a mesh resolves. Built by
    // products, in double, as a pow per step cost more than the filter on
    // a small map.
    constexpr int kSteps = 65536;
    const double feedback = feedbackFor(sigma);
    const double perStep = std::pow(feedback, sigma / kEdgeSigma / (kSteps - 1));
    std::vector<float> table(kSteps);
    double f = feedback;
    for (int s = 0; s < kSteps; ++s, f *= perStep)
        table[std::size_t(s)] = float(f);
    const float *const lut = table.data();
    const float toStep = float((kSteps - 1) / range);
    const std::size_t w = std::size_t(width);
    planeDomainTransform(
        width, height, [in, w](int x, int y) { return in[std::size_t(y) * w + std::size_t(x)]; },
        [lut, toStep](float a, float b) {
            const float step = std::abs(a - b) * toStep + 0.5f;
            return lut[step < float(kSteps - 1) ? std::size_t(step) : std::size_t(kSteps - 1)];
        },
        [out, w](int y, int first, int columns, const float *row) {
            std::copy_n(row, columns, out + std::size_t(y) * w + std::size_t(first));
        });
}

} // namespace kestrov
