/*
 * Converts each stored value to a z-depth in one pass over the pixels, with a pass before it when
 * inverse depth is relative, since that mapping needs the lowest and highest values first. Both
 * passes skip the same pixels, so a no-data value cannot stretch the mapping. The intrinsics are
 * settled before either pass, as ray and disparity depths depend on them.
 */
#include "camera/metricDepth.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

MetricDepth metricDepthOf(const HeightField &map, const DepthCamera &camera)
{
    MetricDepth out;
    out.width = map.width;
    out.height = map.height;
    out.k = intrinsicsOf(camera, map.width, map.height);
    out.scale = depthScaleOf(camera, map.depth == SampleDepth::U16);
    // Every pixel starts as missing; the loop below fills in just those that pass all its tests.
    out.z.assign(map.sampleCount(), 0);
    const Intrinsics &k = out.k;
    const bool relative = camera.kind == DepthKind::Inverse && camera.range;

    double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
    if (relative)
        for (std::size_t i = 0; i < map.sampleCount(); ++i) {
            const double s = map.storedAt(i);
            if ((map.validity.empty() || map.validity[i]) && std::isfinite(s) && s != 0) {
                lowest = std::min(lowest, s);
                highest = std::max(highest, s);
            }
        }

    bool any = false;
    for (int v = 0; v < map.height; ++v)
        for (int u = 0; u < map.width; ++u) {
            const std::size_t i = map.index(u, v);
            const double s = map.storedAt(i);
            if (!map.valid(u, v) || !std::isfinite(s) || s == 0)
                continue;
            double z = 0;
            switch (camera.kind) {
            case DepthKind::Z: z = s * out.scale; break;
            case DepthKind::Ray: {
                const double x = (u - k.cx) / k.fx, y = (v - k.cy) / k.fy;
                // The ray through (x, y, 1) is longer than its z part: at x = 1, y = 0, a stored 2
                // m becomes 2 / sqrt(2) = 1.414 m.
                z = s * out.scale / std::sqrt(1 + x * x + y * y);
                break;
            }
            case DepthKind::Inverse:
                if (relative) {
                    // A map with a single value has no spread to divide by, so all of it goes to
                    // the far end. The scale plays no part here. With a range of 1 to 5 m, t = 0.5
                    // gives 1 / (0.2 + 0.5 x 0.8) = 1.667 m.
                    const double t = highest > lowest ? (s - lowest) / (highest - lowest) : 0;
                    const double nearInverse = 1 / camera.range->nearest;
                    const double farInverse = 1 / camera.range->farthest;
                    z = 1 / (farInverse + t * (nearInverse - farInverse));
                } else
                    z = 1 / (s * out.scale);
                break;
            // The scale turns stored values into pixels: 35 pixels with fx 700 and a baseline of
            // 0.1 m are 2 m.
            case DepthKind::Disparity: z = k.fx * camera.baseline / (s * out.scale); break;
            }
            if (!(z > 0) || !std::isfinite(z))
                continue;
            // Background removal; the relative mapping lands inside by itself,
            // up to rounding.
            if (camera.range && !relative &&
                (z < camera.range->nearest || z > camera.range->farthest))
                continue;
            out.z[i] = z;
            any = true;
        }
    if (!any)
        throw std::runtime_error("no pixel has a depth (all are 0, no-data or outside the range)");
    return out;
}
