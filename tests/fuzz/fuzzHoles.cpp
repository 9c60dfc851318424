// Random small maps with random samples missing: the valid cells' surface
// names only vertices it has and uses each, two triangles per valid cell;
// the solid over them is closed (every edge in two facets, every directed
// edge once) with a positive volume; the viewer's triangles cover the same
// cells; the fill leaves no hole and stays within the valid heights.
#include "holes/noDataFill.h"
#include "holes/noDataSamples.h"
#include "holes/validCells.h"
#include "solid/holedSolid.h"
#include "surface/validCellIndices.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <utility>

namespace {

// Builds a height map of 2 to 10 samples each way from the input and takes it through the hole
// handling in order: settleNoData first, then the cell count, which the triangle list, the surface
// and the solid must agree with, and fillNoData last because it changes the map the earlier checks
// rely on. A broken rule ends in std::abort, which the fuzzer reports as a crash.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkSolid(const TriangleMesh &mesh)
{
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed, undirected;
    double volume = 0;
    for (const MeshTriangle &t : mesh.triangles) {
        check(t.a < mesh.vertices.size() && t.b < mesh.vertices.size() &&
              t.c < mesh.vertices.size());
        for (auto [a, b] : {std::pair{t.a, t.b}, std::pair{t.b, t.c}, std::pair{t.c, t.a}}) {
            ++directed[{a, b}];
            ++undirected[{std::min(a, b), std::max(a, b)}];
        }
        const MeshVertex &p = mesh.vertices[t.a], &q = mesh.vertices[t.b], &r = mesh.vertices[t.c];
        // Adds the signed volume of the tetrahedron between the origin and this facet, p · (q × r)
        // / 6. Over a closed mesh the sum is the enclosed volume, and it is positive only if the
        // facets face outwards overall.
        volume += (double(p.x) * (double(q.y) * r.z - double(q.z) * r.y) +
                   double(p.y) * (double(q.z) * r.x - double(q.x) * r.z) +
                   double(p.z) * (double(q.x) * r.y - double(q.y) * r.x)) /
                  6;
    }
    // One use per direction here and two per edge below mean that the two facets at an edge run
    // along it in opposite ways, so their windings agree.
    for (const auto &[edge, n] : directed)
        check(n == 1);
    for (const auto &[edge, n] : undirected)
        check(n == 2);
    check(volume > 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    HeightField map;
    map.width = 2 + data[0] % 9, map.height = 2 + data[1] % 9;
    const bool northUp = data[2] & 1;
    data += 3, size -= 3;
    const std::size_t n = map.sampleCount();
    map.heights.resize(n);
    map.validity.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Past the input's end the samples follow i * 31 modulo 256: i = 9 gives 279, stored as
        // 23. As 23 % 5 is 3 that sample is valid, while i = 5 gives 155 and is missing.
        const std::uint8_t byte = i < size ? data[i] : std::uint8_t(i * 31);
        map.heights[i] = byte;
        map.validity[i] = (byte % 5) != 0;
    }
    try {
        settleNoData(map);
    } catch (const std::invalid_argument &) {
        return 0; // no sample with a height
    }
    const std::size_t cells = validCellCount(map);
    // Six indices per cell: two triangles of three corners.
    check(buildValidCellTriangles(map).size() == 6 * cells);
    if (cells == 0) {
        bool refused = false;
        try {
            validCellSurface(map);
        } catch (const std::invalid_argument &) {
            refused = true;
        }
        check(refused);
    } else {
        const TriangleMesh surface = validCellSurface(map);
        check(surface.triangles.size() == 2 * cells);
        std::vector<bool> used(surface.vertices.size());
        for (const MeshTriangle &t : surface.triangles)
            for (std::uint32_t v : {t.a, t.b, t.c}) {
                check(v < used.size());
                used[v] = true;
                // Surface vertices carry the column and row of their sample in x and y, so they
                // can be looked up in the map directly.
                check(map.valid(int(surface.vertices[v].x), int(surface.vertices[v].y)));
            }
        check(std::all_of(used.begin(), used.end(), [](bool u) { return u; }));
        ModelFrame frame;
        frame.northUp = northUp;
        frame.rows = map.height;
        checkSolid(holedModel(map, frame, true));
    }
    // The range must be taken before the fill, while validity still tells real heights from
    // missing ones. An empty validity counts as every sample valid.
    std::uint8_t low = 255, high = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (map.validity.empty() || map.validity[i])
            low = std::min(low, map.heights[i]), high = std::max(high, map.heights[i]);
    fillNoData(map);
    check(!map.hasHoles());
    for (std::uint8_t h : map.heights)
        check(h >= low && h <= high);
    return 0;
}
