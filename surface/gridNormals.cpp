#include "surface/gridNormals.h"

#include "parallel/threadPool.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// One row in height units, whatever the sample depth.
void readRow(const HeightField &map, int row, float *out)
{
    const std::size_t first = map.index(0, row);
    const std::size_t width = std::size_t(map.width);
    switch (map.depth) {
    case SampleDepth::U8:
        for (std::size_t c = 0; c < width; ++c)
            out[c] = float(map.heights[first + c]);
        break;
    case SampleDepth::U16:
        for (std::size_t c = 0; c < width; ++c)
            out[c] = float(map.wide[first + c] / 257.0);
        break;
    case SampleDepth::F32:
        for (std::size_t c = 0; c < width; ++c)
            out[c] = map.real[first + c];
        break;
    }
}

std::int16_t unitToShort(float v) { return std::int16_t(v * 32767 + (v < 0 ? -0.5f : 0.5f)); }

// The normal of a surface y = F(x, z) is (-dF/dx, 1, -dF/dz), normalised;
// one plain loop over the row's rises, which the compiler vectorises.
void normalsOf(const float *riseX, const float *riseZ, std::size_t count, GridNormal *out)
{
    for (std::size_t i = 0; i < count; ++i) {
        // A missing (NaN) or infinite height beside a pixel gives it no
        // slope rather than a garbage normal.
        const bool finite = riseX[i] * riseX[i] + riseZ[i] * riseZ[i] < 1e30f;
        const float x = finite ? riseX[i] : 0.0f;
        const float z = finite ? riseZ[i] : 0.0f;
        const float inverse = 1.0f / std::sqrt(x * x + z * z + 1.0f);
        out[i] = {unitToShort(-x * inverse), unitToShort(inverse), unitToShort(-z * inverse), 0};
    }
}

constexpr std::size_t kScratchRows = 5;

// Rows [first, end) of the table, each from the rows beside it. scratch
// holds kScratchRows rows of floats; nothing here allocates or throws, so
// it can run on a thread of its own.
void normalRows(const HeightField &map, float slope, int first, int end, GridNormal *normals,
                float *scratch) noexcept
{
    const std::size_t width = std::size_t(map.width);
    const std::size_t last = width - 1;
    float *up = scratch;
    float *here = up + width;
    float *down = here + width;
    float *riseX = down + width;
    float *riseZ = riseX + width;
    // Rise per pixel times the slope: a central difference spans two pixels,
    // a one-sided one at the border spans one.
    const float central = slope / 2;
    const float acrossEnd = width > 1 ? slope : 0.0f;
    for (int r = first; r < end; ++r) {
        const int above = r > 0 ? r - 1 : 0;
        const int below = r + 1 < map.height ? r + 1 : r;
        readRow(map, above, up);
        readRow(map, r, here);
        readRow(map, below, down);
        const float alongRows = below - above == 2 ? central : below - above == 1 ? slope : 0.0f;
        for (std::size_t c = 0; c <= last; ++c)
            riseZ[c] = (down[c] - up[c]) * alongRows;
        if (width == 1) {
            riseX[0] = 0;
        } else {
            riseX[0] = (here[1] - here[0]) * acrossEnd;
            for (std::size_t c = 1; c < last; ++c)
                riseX[c] = (here[c + 1] - here[c - 1]) * central;
            riseX[last] = (here[last] - here[last - 1]) * acrossEnd;
        }
        normalsOf(riseX, riseZ, width, normals + map.index(0, r));
    }
}

} // namespace

GridNormalTable buildGridNormals(const HeightField &map, double slope)
{
    GridNormalTable normals;
    if (map.width <= 0 || map.height <= 0 || map.empty())
        return normals;
    normals.resize(map.sampleCount());
    // Bands of rows on several cores for a big map: the pass is bound by
    // writing fresh memory, which one core cannot fill fast enough. Each
    // normal depends on the heights alone, so the bands give the same table.
    const std::size_t pixels = map.sampleCount();
    const int cores = std::min(8, parallel::hardwareThreads());
    const int bands = pixels < (std::size_t(1) << 20)
                          ? 1
                          : int(std::min<std::size_t>(std::size_t(cores), std::size_t(map.height)));
    const std::size_t bandScratch = kScratchRows * std::size_t(map.width);
    std::vector<float> scratch(std::size_t(bands) * bandScratch);
    parallel::runTasks(std::size_t(bands), bands, [&](std::size_t band, int) {
        const int b = int(band);
        normalRows(map, float(slope), int(std::int64_t(map.height) * b / bands),
                   int(std::int64_t(map.height) * (b + 1) / bands), normals.data(),
                   scratch.data() + std::size_t(b) * bandScratch);
    });
    return normals;
}
