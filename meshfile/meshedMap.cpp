/*
 * Turns an error bound, a triangle budget or both into one mesh, and words the figures reported
 * about it. meshForExport lets meshWithin do the meshing, then adds the grey scale and
 * georeference tags of the same map, so that a writer needs nothing but the MeshedMap. A bound
 * costs one meshing; the search for a budget starts only when no bound is given or the bound's
 * mesh is too large.
 */
#include "meshfile/meshedMap.h"

#include "adaptive/adaptiveMesher.h"
#include "heightfield/heightFieldOps.h"
#include "meshfile/formatWriters.h"
#include "meshfile/meshFile.h"
#include "output/facetNormal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

// Works from the right, so an inserted comma never shifts a position still to come: 1234567
// becomes 1234,567 and then 1,234,567. Three digits or fewer stay as they are.
std::string withThousands(std::uint64_t number)
{
    std::string digits = std::to_string(number);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, 1, ',');
    return digits;
}

namespace {

// The bound as the files write their numbers: the shortest decimal of its
// float, so a bound converted from millimetres reads 0.85, not
// 0.8500000000000001.
std::string shortest(double value)
{
    char text[kMaxFloatText];
    return std::string(text, formatFloat(text, float(value)));
}

} // namespace

namespace {

// A percentage is taken of the height range: 5 percent of heights from 20 to 220 is 10. On a flat
// map a percentage gives 0. A bound in millimetres must have been converted before this point.
double boundOf(const HeightRange &span, const MeshOptions &options)
{
    const ErrorBound bound = options.maxError.value_or(ErrorBound{});
    return bound.percent ? (span.high - span.low) * bound.value / 100 : bound.value;
}

MeshedMap meshWithin(const HeightField &map, const MeshOptions &options,
                     const std::function<void(double)> &progress)
{
    AdaptiveOptions adaptive;
    adaptive.threads = options.threads;
    adaptive.progress = progress;
    // At the height range two triangles meet any map, so a search for the
    // budget need not look higher.
    const HeightRange span = heightRange(map);
    const double range = span.high - span.low;
    double searchLimit = range;
    // A budget of 0 means no budget, so with neither option set the default bound applies. With
    // bound 1 and budget 1000, a mesh of 800 triangles is returned at once, while one of 1500
    // leads to the search below.
    if (options.maxError || options.maxTriangles == 0) {
        adaptive.maxError = boundOf(span, options);
        MeshedMap meshed{meshAdaptive(map, adaptive), adaptive.maxError, {}};
        if (options.maxTriangles == 0 || meshed.mesh.triangles.size() <= options.maxTriangles)
            return meshed;
        // Over budget: the budget is the stricter limit.
        searchLimit = std::max(range, adaptive.maxError);
    }
    // The limit is never below the bound that was just tried: a height range of 10 with a bound of
    // 15 searches up to 15.
    adaptive.maxError = searchLimit;
    AdaptiveResult within = meshAdaptiveWithin(map, options.maxTriangles, adaptive);
    // The search may come back with its best attempt still over budget, which must not pass as a
    // success.
    if (within.mesh.triangles.size() > options.maxTriangles)
        throw std::runtime_error("the mesher found no mesh within " +
                                 withThousands(options.maxTriangles) + " triangles (its best has " +
                                 withThousands(within.mesh.triangles.size()) + ")");
    return {std::move(within.mesh), within.maxError, {}};
}

} // namespace

double boundInUnits(const HeightField &map, const MeshOptions &options)
{
    return boundOf(heightRange(map), options);
}

MeshedMap meshForExport(const HeightField &map, const MeshOptions &options,
                        const std::function<void(double)> &progress)
{
    // The options' bound must be in height units or a percentage; boundInHeightUnits prepares it.
    MeshedMap meshed = meshWithin(map, options, progress);
    // The adaptive mesh covers the valid cells alone; none is nothing to write.
    if (meshed.mesh.triangles.empty() && map.hasHoles())
        throw std::invalid_argument("no cell of it has a height at all four corners, so it has "
                                    "no surface to mesh");
    meshed.grey = greyScaleOf(map);
    if (map.geo)
        meshed.geoTags = geoTags(*map.geo);
    return meshed;
}

void writeMeshFile(ExportFormat format, const MeshedMap &meshed, const std::string &source,
                   const std::string &path, const ExportEvents &events)
{
    // A format without an indexed-mesh writer has a null entry here, and calling it would crash.
    const MeshWriter write = writersOf(format).mesh;
    if (!write)
        throw std::logic_error(std::string(formatOf(format).cliName) + " is written as a model");
    write(meshed, source, path, events);
}

std::string meshSummary(const MeshedMap &meshed, std::size_t triangles)
{
    return " (" + withThousands(triangles) + " triangles, max error " + shortest(meshed.maxError) +
           ")";
}
