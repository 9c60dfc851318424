/*
 * Turns a height field into one packed normal per sample, row by row, from central differences
 * inside and one-sided ones at the borders. Each row is first converted to floats on a common
 * height scale and kept in a ring of three buffers, row r in buffer r % 3. The rows must therefore
 * be visited in order, and the working memory does not grow with the map's height.
 */
#include "gridNormals.h"

#include <array>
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
        // 65535 / 257 = 255, so 16-bit samples share the 0 to 255 scale of 8-bit ones and one
        // slope suits both.
        for (std::size_t c = 0; c < width; ++c)
            out[c] = float(map.wide[first + c] / 257.0);
        break;
    case SampleDepth::F32:
        for (std::size_t c = 0; c < width; ++c)
            out[c] = map.real[first + c];
        break;
    }
}

std::int16_t unitToShort(float v)
{
    // The cast truncates toward zero, so the half takes the sign of v: 1 gives 32767 and -1 gives
    // -32767.
    return std::int16_t(v >= 0 ? v * 32767 + 0.5f : v * 32767 - 0.5f);
}

// The normal of a surface y = F(x, z) is (-dF/dx, 1, -dF/dz), normalised.
GridNormal normalOf(float riseX, float riseZ)
{
    const float inverse = 1.0f / std::sqrt(riseX * riseX + riseZ * riseZ + 1.0f);
    return {unitToShort(-riseX * inverse), unitToShort(inverse), unitToShort(-riseZ * inverse), 0};
}

} // namespace

std::vector<GridNormal> buildGridNormals(const HeightField &map, double slope)
{
    std::vector<GridNormal> normals;
    const int width = map.width;
    const int height = map.height;
    if (width <= 0 || height <= 0 || map.empty())
        return normals;
    normals.resize(map.sampleCount());

    // Rise per pixel times the slope: a central difference spans two pixels,
    // a one-sided one at the border spans one.
    const float central = float(slope / 2);
    const float border = float(slope);
    const float acrossEnd = width > 1 ? border : 0.0f;

    // Three rows in turn: the one above, this one, the one below.
    std::array<std::vector<float>, 3> rows;
    for (auto &row : rows)
        row.resize(std::size_t(width));
    readRow(map, 0, rows[0].data());
    if (height > 1)
        readRow(map, 1, rows[1].data());

    GridNormal *out = normals.data();
    for (int r = 0; r < height; ++r) {
        const int above = r > 0 ? r - 1 : 0;
        const int below = r + 1 < height ? r + 1 : r;
        // Rows 0 and 1 are loaded before the loop. From then on row r + 1 replaces row r - 2,
        // which is no longer needed: at r = 2, row 3 overwrites row 0.
        if (below > r && r > 0)
            readRow(map, below, rows[std::size_t(below % 3)].data());
        const float *up = rows[std::size_t(above % 3)].data();
        const float *here = rows[std::size_t(r % 3)].data();
        const float *down = rows[std::size_t(below % 3)].data();
        const float alongRows = below - above == 2 ? central : below - above == 1 ? border : 0.0f;

        // A single column has no neighbour across, and here[1] would lie past the buffer.
        if (width == 1) {
            *out++ = normalOf(0, (down[0] - up[0]) * alongRows);
            continue;
        }
        *out++ = normalOf((here[1] - here[0]) * acrossEnd, (down[0] - up[0]) * alongRows);
        for (int c = 1; c + 1 < width; ++c)
            *out++ = normalOf((here[c + 1] - here[c - 1]) * central, (down[c] - up[c]) * alongRows);
        const int last = width - 1;
        *out++ = normalOf((here[last] - here[last - 1]) * acrossEnd,
                          (down[last] - up[last]) * alongRows);
    }
    return normals;
}
