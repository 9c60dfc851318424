// Placeholder until the tiled mesher lands: the full grid, which meets any bound.
#include "adaptiveMesher.h"

#include <cmath>
#include <stdexcept>

TriangleMesh meshAdaptive(const HeightField &field, const AdaptiveOptions &options)
{
    if (!(options.maxError >= 0))
        throw std::invalid_argument("the error bound must be a number of 0 or more");
    TriangleMesh mesh;
    if (field.width < 2 || field.height < 2)
        return mesh;
    for (int r = 0; r < field.height; ++r)
        for (int c = 0; c < field.width; ++c)
            mesh.vertices.push_back({float(c), float(r), field.heightFloat(c, r)});
    const auto w = std::uint32_t(field.width);
    for (std::uint32_t r = 0; r + 1 < std::uint32_t(field.height); ++r)
        for (std::uint32_t c = 0; c + 1 < w; ++c) {
            const std::uint32_t tl = r * w + c, tr = tl + 1, bl = tl + w, br = bl + 1;
            mesh.triangles.push_back({tl, tr, bl});
            mesh.triangles.push_back({tr, br, bl});
        }
    return mesh;
}

AdaptiveResult meshAdaptiveWithin(const HeightField &field, std::uint64_t,
                                  const AdaptiveOptions &options)
{
    return {meshAdaptive(field, options), options.maxError};
}
