// A triangle budget does not split over independent tiles, so it is met by
// bisecting the bound: the mesh count falls as the bound grows.
#include "adaptive/adaptiveMesher.h"

#include "adaptive/optionCheck.h"
#include "adaptive/sampleGrid.h"

#include <stdexcept>

namespace {

// Bisection steps at most, and the relative width it may stop at.
constexpr int kSteps = 16;
constexpr double kTolerance = 1.0 / 64;

} // namespace

AdaptiveResult meshAdaptiveWithin(const HeightField &field, std::uint64_t maxTriangles,
                                  const AdaptiveOptions &options)
{
    adaptive::checkOptions(field, options);
    if (maxTriangles < 2)
        throw std::invalid_argument("the triangle budget must be 2 or more");
    if (field.width < 2 || field.height < 2)
        return {{}, 0};

    int round = 0;
    auto meshAt = [&](double bound) {
        AdaptiveOptions step = options;
        step.maxError = bound;
        if (options.progress)
            step.progress = [&, round](double f) {
                options.progress(std::min((round + f) / (kSteps + 2), 1.0));
            };
        ++round;
        return meshAdaptive(field, step);
    };

    // Above the map's height range every mesh meets the bound, so the
    // search never needs to look higher.
    const double range = adaptive::SampleGrid(field).rangeInUnits();
    double hi = std::min(options.maxError, range);
    TriangleMesh best = meshAt(hi);
    if (best.triangles.size() > maxTriangles) {
        if (options.progress)
            options.progress(1.0);
        return {std::move(best), options.maxError};
    }
    double lo = 0;
    if (hi == 0) {
        if (options.progress)
            options.progress(1.0);
        return {std::move(best), 0};
    }
    TriangleMesh exact = meshAt(lo);
    if (exact.triangles.size() <= maxTriangles) {
        if (options.progress)
            options.progress(1.0);
        return {std::move(exact), 0};
    }
    for (int i = 0; i < kSteps && hi - lo > kTolerance * hi; ++i) {
        const double mid = lo + (hi - lo) / 2;
        TriangleMesh mesh = meshAt(mid);
        if (mesh.triangles.size() <= maxTriangles) {
            hi = mid;
            best = std::move(mesh);
        } else {
            lo = mid;
        }
    }
    if (options.progress)
        options.progress(1.0);
    return {std::move(best), hi};
}
