#include "kestrov/bilateralLevels.h"

#include "kestrov/gaussian.h"
#include "kestrov/linePasses.h"
#include "kestrov/parallelFor.h"
#include "kestrov/targetClones.h"
#include "kestrov/vectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kestrov {

namespace {

constexpr int L = kStripFloats;

// Columns x0 .. x0 + 63 of each row smoothed along the row by the sampled
// kernel k[0..reach], into row y of `lanes`. Columns past the picture
// repeat its last, as do those before its first.
KESTROV_CLONES void smoothRows(const std::uint8_t *levels, int width, int height, int x0,
                               const float *k, int reach, float *padded, float *lanes)
{
    for (int y = 0; y < height; ++y) {
        const std::uint8_t *row = levels + std::size_t(y) * std::size_t(width);
        if (x0 >= reach && x0 + L + reach <= width) {
            for (int i = 0; i < L + 2 * reach; ++i)
                padded[i] = row[x0 - reach + i];
        } else {
            for (int i = 0; i < L + 2 * reach; ++i)
                padded[i] = row[std::clamp(x0 - reach + i, 0, width - 1)];
        }
        for (int x = 0; x < L; x += 8) {
            const float *c = padded + reach + x;
            Floats8 sum, before, after;
            loadVector(sum, c);
            sum *= k[0];
            for (int j = 1; j <= reach; ++j) {
                loadVector(before, c - j);
                loadVector(after, c + j);
                sum += k[j] * (before + after);
            }
            storeVector(lanes + std::size_t(y) * L + std::size_t(x), sum);
        }
    }
}

} // namespace

// Strip by strip of 64 columns: along the rows by the sampled kernel, into
// lanes already in place for the columns, which take the Gaussian of the
// blur filters. The strip stays in per-thread scratch, so the only block a
// call takes is its result.
Floats smoothLevelsGaussian(const Levels &levels, int width, int height, double sigmaS)
{
    const std::vector<float> kernel = sampledKernel(sigmaS, int(std::ceil(4 * sigmaS)));
    const int reach = int(kernel.size()) - 1;
    const GaussianLine gaussian(sigmaS);
    Floats result = allocateFloats(levels.size());
    const int strips = (width + L - 1) / L;
    parallelFor(std::size_t(strips), [&](std::size_t begin, std::size_t end) {
        std::vector<float> padded(std::size_t(L) + 2 * std::size_t(reach));
        float *lanes = scratch(std::size_t(height) * L, 1);
        for (std::size_t s = begin; s < end; ++s) {
            const int x0 = int(s) * L, columns = std::min(L, width - x0);
            smoothRows(levels.data(), width, height, x0, kernel.data(), reach, padded.data(),
                       lanes);
            gaussian(lanes, height);
            for (int y = 0; y < height; ++y)
                std::memcpy(result.get() + std::size_t(y) * std::size_t(width) + std::size_t(x0),
                            lanes + std::size_t(y) * L, std::size_t(columns) * sizeof(float));
        }
    });
    return result;
}

} // namespace kestrov
