/*
 * Rasterises mesh triangles over the height samples and records the vertical distance between
 * surface and height. The table starts as NaN, so whatever no triangle reaches stays marked;
 * painting and the maximum both treat that mark as the worst case. Rows are split into bands that
 * run in parallel without locks. Painting takes each point's grey from the very bytes it
 * overwrites, so it needs freshly built points.
 */
#include "surface/errorMap.h"

#include "parallel/threadPool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace {

struct Lattice {
    std::int64_t x, y;
};

// Twice the signed area of a, b, p: zero when p is on the line through a and b, with the sign
// telling the side. For (0,0), (4,0), (0,4) it is 16.
std::int64_t edge(Lattice a, Lattice b, Lattice p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Rows [first, end) of the table from every triangle reaching them. Each
// band owns its rows, so no two threads write one sample and the result is
// a maximum, independent of the order of the bands.
void distanceRows(const HeightField &map, const TriangleMesh &mesh, int first, int end,
                  float *out) noexcept
{
    // Truncates coordinates to integers, which is exact only because vertices lie on samples.
    const auto lattice = [&](std::uint32_t v) {
        return Lattice{std::int64_t(mesh.vertices[v].x), std::int64_t(mesh.vertices[v].y)};
    };
    for (const MeshTriangle &t : mesh.triangles) {
        Lattice a = lattice(t.a), b = lattice(t.b), c = lattice(t.c);
        double za = mesh.vertices[t.a].z, zb = mesh.vertices[t.b].z, zc = mesh.vertices[t.c].z;
        // Clips the triangle's rows to this band; end is exclusive, hence end - 1 below.
        const std::int64_t top = std::max<std::int64_t>(std::min({a.y, b.y, c.y}), first);
        const std::int64_t bottom = std::min<std::int64_t>(std::max({a.y, b.y, c.y}), end - 1);
        if (top > bottom)
            continue;
        std::int64_t area = edge(a, b, c);
        if (area == 0)
            continue; // covers no area, so no sample its neighbours do not
        // Swapping two corners flips the winding, so that inside always means three non-negative
        // weights. The heights must be swapped along with them.
        if (area < 0) {
            std::swap(b, c);
            std::swap(zb, zc);
            area = -area;
        }
        const std::int64_t left = std::max<std::int64_t>(std::min({a.x, b.x, c.x}), 0);
        const std::int64_t right = std::min<std::int64_t>(std::max({a.x, b.x, c.x}), map.width - 1);
        const double inverseArea = 1.0 / double(area);
        for (std::int64_t y = top; y <= bottom; ++y)
            for (std::int64_t x = left; x <= right; ++x) {
                // The weights sum to area. In the triangle (0,0), (4,0), (0,4), sample (1,1) gets
                // 8, 4 and 4, which is 16 in all, so the heights count by 1/2, 1/4 and 1/4.
                const Lattice p{x, y};
                // Exact integer weights: a sample is inside or on an edge, never by rounding.
                const std::int64_t wa = edge(b, c, p), wb = edge(c, a, p), wc = edge(a, b, p);
                if (wa < 0 || wb < 0 || wc < 0)
                    continue;
                const double surface =
                    (double(wa) * za + double(wb) * zb + double(wc) * zc) * inverseArea;
                const float d = float(std::abs(surface - map.heightAt(int(x), int(y))));
                float &slot = out[map.index(int(x), int(y))];
                // The NaN test is needed for the first hit, as no comparison with NaN is true.
                if (std::isnan(slot) || d > slot)
                    slot = d;
            }
    }
}

} // namespace

std::vector<float> surfaceDistances(const HeightField &map, const TriangleMesh &mesh, int threads)
{
    std::vector<float> distances(map.sampleCount(), std::numeric_limits<float>::quiet_NaN());
    if (map.empty())
        return distances;
    // Checked before the bands start, because distanceRows indexes vertices unchecked and is
    // noexcept, so it could not report a bad index.
    for (const MeshTriangle &t : mesh.triangles)
        if (t.a >= mesh.vertices.size() || t.b >= mesh.vertices.size() ||
            t.c >= mesh.vertices.size())
            throw std::invalid_argument("a mesh triangle names a vertex the mesh does not have");
    const int wanted = parallel::threadsFor(threads);
    // Every band walks the whole triangle list: only a big map pays for more bands.
    const int bands = std::max(1, std::min({wanted, map.height, int(map.sampleCount() >> 16) + 1}));
    parallel::runTasks(std::size_t(bands), bands, [&](std::size_t band, int) {
        // Neighbouring bands share a boundary, so no row is lost or done twice: 10 rows in 3 bands
        // split as 0-3, 3-6 and 6-10, ends exclusive. The 64-bit product keeps height times band
        // from overflowing.
        const int b = int(band);
        distanceRows(map, mesh, int(std::int64_t(map.height) * b / bands),
                     int(std::int64_t(map.height) * (b + 1) / bands), distances.data());
    });
    return distances;
}

void errorColour(std::uint8_t grey, float distance, double bound, std::uint8_t rgba[4])
{
    // Stays 1 for NaN. The bound is tested before dividing, so a zero bound never divides.
    double t = 1;
    if (!std::isnan(distance))
        t = bound > 0 ? std::min(1.0, double(distance) / bound) : (distance > 0 ? 1.0 : 0.0);
    const double g = grey;
    // Grey 100 at half the bound gives red 178 and green and blue 50.
    rgba[0] = std::uint8_t(std::lround(g + (255 - g) * t));
    rgba[1] = rgba[2] = std::uint8_t(std::lround(g * (1 - t)));
    rgba[3] = 255;
}

void paintErrors(std::vector<GridPoint> &points, const std::vector<float> &distances, double bound)
{
    if (points.size() != distances.size())
        throw std::invalid_argument("the error table is not the grid's size");
    constexpr std::size_t block = std::size_t(1) << 16;
    // The block count is rounded up so that the last, partial block is painted too; no points
    // means no tasks.
    parallel::runTasks((points.size() + block - 1) / block, 0, [&](std::size_t b, int) {
        const std::size_t end = std::min(points.size(), (b + 1) * block);
        // The grey is passed by value, so overwriting rgba[0] is harmless within the call. A
        // second pass would take the red for the grey.
        for (std::size_t i = b * block; i < end; ++i)
            errorColour(points[i].rgba[0], distances[i], bound, points[i].rgba);
    });
}

double largestDistance(const std::vector<float> &distances)
{
    double largest = 0;
    // Once infinite, the maximum stays so, whatever distances follow.
    for (const float d : distances)
        largest =
            std::isnan(d) ? std::numeric_limits<double>::infinity() : std::max(largest, double(d));
    return largest;
}
