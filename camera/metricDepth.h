// The z-depth in metres of every pixel of a depth photo, whatever its
// stored values mean.
#pragma once

#include "camera/depthCamera.h"
#include "heightfield/heightField.h"

#include <vector>

struct MetricDepth {
    int width = 0, height = 0;
    Intrinsics k;
    double scale = 1;      // metres per stored unit
    std::vector<double> z; // metres along the optical axis; 0 where missing
    bool valid(int u, int v) const { return z[std::size_t(v) * width + u] > 0; }
    double at(int u, int v) const { return z[std::size_t(v) * width + u]; }
};

// Missing: 0, no-data, values that give no positive finite depth, and with
// a range the depths outside it. Inverse depth with a range is relative:
// its smallest stored value is the far end, its largest the near end,
// linear in 1 / z between. Throws std::invalid_argument for bad intrinsics
// and std::runtime_error when no pixel has a depth.
MetricDepth metricDepthOf(const HeightField &map, const DepthCamera &camera);
