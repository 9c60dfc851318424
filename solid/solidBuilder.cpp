/*
 * Builds top surfaces in a model frame and closes them into solids with walls and a flat bottom. A
 * surface is a mesh plus the loop of its border vertices; the loop is kept in sample order and is
 * reversed only at closing, when the frame mirrors the rows. A map with no missing samples gets
 * walls along that loop and a bottom fanned from a centre point, while one with missing samples is
 * closed along whatever outline its triangles have. Vertices are placed through the frame from the
 * field's own samples, so the different routes give a sample the same float coordinates.
 */
#include "solid/solidBuilder.h"

#include "solid/outlineClosure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace {

std::string shortNumber(double value)
{
    std::ostringstream text;
    text.precision(6);
    text << value;
    return text.str();
}

// The smallest sample with a height, in height units.
double lowestValidSample(const HeightField &field)
{
    double lowest = INFINITY;
    for (int r = 0; r < field.height; ++r)
        for (int c = 0; c < field.width; ++c)
            if (field.valid(c, r)) {
                const double h = field.heightAt(c, r);
                if (!std::isfinite(h))
                    throw std::invalid_argument(
                        "the map has samples that are not finite numbers, so it has no solid");
                lowest = std::fmin(lowest, h);
            }
    // With no valid sample the search is still at infinity, and 0 stands in for the lowest height.
    return std::isfinite(lowest) ? lowest : 0;
}

// The smallest sample in height units.
double lowestSample(const HeightField &field)
{
    // The scans below read whole arrays, which would count samples without a height, so a map that
    // misses some is searched sample by sample.
    if (missesSamples(field))
        return lowestValidSample(field);
    switch (field.depth) {
    case SampleDepth::U8:
        return field.heights.empty()
                   ? 0
                   : *std::min_element(field.heights.begin(), field.heights.end());
    case SampleDepth::U16:
        // 16-bit samples are divided by 257 to share the 8-bit scale: 65535 / 257 = 255.
        return field.wide.empty() ? 0
                                  : *std::min_element(field.wide.begin(), field.wide.end()) / 257.0;
    case SampleDepth::F32: {
        double lowest = INFINITY;
        for (float h : field.real) {
            if (!std::isfinite(h))
                throw std::invalid_argument(
                    "the map has samples that are not finite numbers, so it has no solid");
            lowest = std::fmin(lowest, h);
        }
        return field.real.empty() ? 0 : lowest;
    }
    }
    return 0;
}

// The boundary vertices of one side: (position along it, vertex id).
using SidePoints = std::vector<std::pair<int, std::uint32_t>>;

// The loop of an adaptive top, checked against the top's own edges: the
// edges lying along the rectangle's sides must be exactly the loop's.
std::vector<std::uint32_t> loopOf(const TriangleMesh &samples, int width, int height)
{
    // Gathers the vertices on each side of the rectangle, keyed so that an ascending sort walks
    // the border in one direction: the top by column, the right by row, then the bottom and left
    // by negated column and row to run backwards. A corner is put in both of its sides.
    SidePoints top, right, bottom, left;
    const auto count = std::uint32_t(samples.vertices.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        const int c = int(samples.vertices[i].x), r = int(samples.vertices[i].y);
        if (r == 0)
            top.push_back({c, i});
        if (c == width - 1)
            right.push_back({r, i});
        if (r == height - 1)
            bottom.push_back({-c, i});
        if (c == 0)
            left.push_back({-r, i});
    }
    std::vector<std::uint32_t> loop;
    for (SidePoints *side : {&top, &right, &bottom, &left}) {
        std::sort(side->begin(), side->end());
        if (side->size() < 2)
            throw std::logic_error("the top surface does not reach the map's corners");
        // The last point of a side is left out because the next side starts with it. A 3 x 2 map
        // with every sample used gives 2 + 1 + 2 + 1 = 6 loop vertices.
        for (std::size_t k = 0; k + 1 < side->size(); ++k)
            loop.push_back((*side)[k].second);
    }
    // One bit per side, two for a corner. Two vertices share a bit only if they lie on the same
    // side, so an edge cutting a corner from (1, 0) to (0, 1) has 1 & 8 = 0 and is not taken for a
    // border edge.
    auto sideOf = [&](std::uint32_t v) {
        const int c = int(samples.vertices[v].x), r = int(samples.vertices[v].y);
        return (r == 0 ? 1 : 0) | (c == width - 1 ? 2 : 0) | (r == height - 1 ? 4 : 0) |
               (c == 0 ? 8 : 0);
    };
    std::vector<std::pair<std::uint32_t, std::uint32_t>> along, expected;
    for (const MeshTriangle &t : samples.triangles)
        for (auto [a, b] : {std::pair{t.a, t.b}, std::pair{t.b, t.c}, std::pair{t.c, t.a}})
            if (sideOf(a) & sideOf(b))
                along.push_back({a, b});
    // Edges are directed and duplicates stay in, so after sorting, the comparison also fails for a
    // border edge that is reversed, repeated or skips a vertex.
    for (std::size_t i = 0; i < loop.size(); ++i)
        expected.push_back({loop[i], loop[(i + 1) % loop.size()]});
    std::sort(along.begin(), along.end());
    std::sort(expected.begin(), expected.end());
    if (along != expected)
        throw std::logic_error("the top surface's boundary edges do not follow the map's border");
    return loop;
}

// A loop in sample order runs clockwise from +z once the frame mirrors the
// rows: the same loop backwards, still from sample (0, 0).
std::vector<std::uint32_t> orientedLoop(std::vector<std::uint32_t> loop, const ModelFrame &frame)
{
    // The first vertex stays in place: 0, 1, 2, 3 becomes 0, 3, 2, 1.
    if (frame.northUp && !loop.empty())
        std::reverse(loop.begin() + 1, loop.end());
    return loop;
}

} // namespace

void requireSolidSize(const HeightField &field)
{
    if (field.width < 2 || field.height < 2)
        throw std::invalid_argument("a solid needs a map of at least 2 x 2 pixels, this one is " +
                                    std::to_string(field.width) + " x " +
                                    std::to_string(field.height));
}

// Two facets per cell over the full grid, with vertices row by row so that a sample's index is r *
// width + c. A map narrower than 2 samples either way has no cells and gives an empty surface.
Surface gridSurface(const HeightField &field, const ModelFrame &frame)
{
    Surface surface;
    TriangleMesh &mesh = surface.mesh;
    const int width = field.width, height = field.height;
    if (width < 2 || height < 2)
        return surface;
    // Counts the ring and the centre that closeSurface adds later as well, so a top accepted here
    // still has indices left for its bottom.
    if (field.sampleCount() + loopLength(width, height) + 1 > 0xffffffffu)
        throw std::runtime_error("the map has more samples than 32-bit indices can count");
    mesh.vertices.reserve(field.sampleCount());
    for (int r = 0; r < height; ++r) {
        const float y = frame.y(r);
        for (int c = 0; c < width; ++c)
            mesh.vertices.push_back({frame.x(c), y, frame.z(field.heightAt(c, r))});
    }
    mesh.triangles.reserve(2 * std::size_t(width - 1) * std::size_t(height - 1));
    const auto w = std::uint32_t(width);
    for (std::uint32_t r = 0; r + 1 < std::uint32_t(height); ++r)
        for (std::uint32_t c = 0; c + 1 < w; ++c) {
            // With w = 3, the cell at row 1, column 0 has corners 3, 4, 6 and 7. Both facets share
            // the diagonal from tr to bl.
            const std::uint32_t tl = r * w + c, tr = tl + 1, bl = tl + w, br = bl + 1;
            mesh.triangles.push_back(facingUp({tl, tr, bl}, frame));
            mesh.triangles.push_back(facingUp({tr, br, bl}, frame));
        }
    surface.loop.reserve(loopLength(width, height));
    forEachLoopSample(width, height, [&](int c, int r) {
        surface.loop.push_back(std::uint32_t(r) * w + std::uint32_t(c));
    });
    return surface;
}

// Moves a top meshed in sample positions into the frame. The vertices keep their order, so the
// triangle indices and the loop stay valid; a top without triangles gives an empty surface.
Surface placedSurface(const TriangleMesh &samples, const HeightField &field,
                      const ModelFrame &frame)
{
    Surface surface;
    if (samples.triangles.empty())
        return surface;
    for (const MeshVertex &v : samples.vertices) {
        const int c = int(v.x), r = int(v.y);
        // Casting to int and back must give the same value, so 1.5 is refused, as is any position
        // outside the map.
        if (float(c) != v.x || float(r) != v.y || c < 0 || r < 0 || c >= field.width ||
            r >= field.height)
            throw std::logic_error("a vertex of the top surface is not a sample of the map");
    }
    // With holes the outline is found from the top's own edges when the
    // solid is closed.
    if (!missesSamples(field))
        surface.loop = loopOf(samples, field.width, field.height);
    surface.mesh.triangles = samples.triangles;
    for (MeshTriangle &t : surface.mesh.triangles)
        t = facingUp(t, frame);
    surface.mesh.vertices.reserve(samples.vertices.size());
    // From the samples themselves, so a vertex gets the bits the grid gives it.
    for (const MeshVertex &v : samples.vertices) {
        const int c = int(v.x), r = int(v.y);
        // The height is read again from the field; the z that the incoming vertex carries is not
        // used.
        surface.mesh.vertices.push_back({frame.x(c), frame.y(r), frame.z(field.heightAt(c, r))});
    }
    return surface;
}

// The bottom lies one base below the lowest point or below 0, whichever is lower: with a base of
// 2, a lowest z of 5 gives -2 and a lowest z of -10 gives -12.
float bottomLevel(const HeightField &field, const ModelFrame &frame)
{
    const float lowest = std::min(0.0f, frame.z(lowestSample(field)));
    float bottom = float(double(lowest) - frame.base);
    // A base too thin to show at this magnitude still leaves a wall.
    if (!(bottom < lowest))
        bottom = std::nextafter(lowest, -std::numeric_limits<float>::infinity());
    if (!std::isfinite(bottom))
        throw std::invalid_argument("the solid's bottom, a base of " + shortNumber(frame.base) +
                                    " below z = " + shortNumber(lowest) +
                                    ", is beyond the float coordinates model files hold");
    return bottom;
}

MeshVertex bottomCentre(const HeightField &field, const ModelFrame &frame, float bottom)
{
    // Half of each extent. It holds for a mirrored frame too, since y still runs from 0 to the
    // same far edge.
    return {float((field.width - 1) * frame.pitch * 0.5),
            float((field.height - 1) * frame.pitchY * 0.5), bottom};
}

// Appends one bottom vertex per loop vertex, then the centre, and adds 3 triangles per loop edge:
// two for the wall and one for the bottom. The loop must run counter-clockwise seen from +z, the
// way the top's triangles use its edges; otherwise the walls face inward. The fan relies on the
// centre seeing the entire outline, which holds for a rectangle.
void closeSurface(TriangleMesh &mesh, const std::vector<std::uint32_t> &loop, float bottom,
                  MeshVertex centre)
{
    // Taken before anything is appended: the twin of loop[i] is first + i, and the centre follows
    // at first + n.
    const auto first = std::uint32_t(mesh.vertices.size());
    const auto n = std::uint32_t(loop.size());
    if (std::uint64_t(first) + n + 1 > std::numeric_limits<std::uint32_t>::max())
        throw std::runtime_error("the solid has more vertices than 32-bit indices can count");
    mesh.vertices.reserve(mesh.vertices.size() + n + 1);
    for (std::uint32_t id : loop) {
        const MeshVertex v = mesh.vertices[id];
        mesh.vertices.push_back({v.x, v.y, bottom});
    }
    const std::uint32_t middle = first + n;
    mesh.vertices.push_back(centre);
    mesh.triangles.reserve(mesh.triangles.size() + closureTriangles(n));
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t j = i + 1 == n ? 0 : i + 1;
        // The top edge loop[i] -> loop[j] is used backwards by the wall.
        mesh.triangles.push_back({loop[j], loop[i], first + i});
        mesh.triangles.push_back({loop[j], first + i, first + j});
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t j = i + 1 == n ? 0 : i + 1;
        // Runs from j to i, against the bottom edge of the wall, so the two facets share that edge
        // in opposite directions and the bottom faces down.
        mesh.triangles.push_back({middle, first + j, first + i});
    }
}

// Only the walls and the bottom, for callers that produce the top's facets themselves. Its indices
// refer to its own vertices: n border samples give 2n + 1 vertices and 3n triangles.
TriangleMesh gridClosure(const HeightField &field, const ModelFrame &frame)
{
    requireSolidSize(field);
    TriangleMesh ring;
    ring.vertices.reserve(loopLength(field.width, field.height));
    forEachLoopSample(field.width, field.height, [&](int c, int r) {
        ring.vertices.push_back({frame.x(c), frame.y(r), frame.z(field.heightAt(c, r))});
    });
    std::vector<std::uint32_t> loop(ring.vertices.size());
    // The ring's vertices were stored in loop order, so the loop is simply 0, 1, 2 and so on.
    std::iota(loop.begin(), loop.end(), 0u);
    const float bottom = bottomLevel(field, frame);
    closeSurface(ring, orientedLoop(std::move(loop), frame), bottom,
                 bottomCentre(field, frame, bottom));
    return ring;
}

TriangleMesh solidOf(Surface top, const HeightField &field, const ModelFrame &frame)
{
    requireSolidSize(field);
    const float bottom = bottomLevel(field, frame);
    // This must be the same test placedSurface uses, because the loop is left empty when it is
    // true. closeOutline finds the border edges from the triangles instead.
    if (missesSamples(field)) {
        closeOutline(top.mesh, bottom);
        return std::move(top.mesh);
    }
    closeSurface(top.mesh, orientedLoop(std::move(top.loop), frame), bottom,
                 bottomCentre(field, frame, bottom));
    return std::move(top.mesh);
}

// Counts the facets a solid would have without building it. It expects a top still in sample
// positions, with x and y starting at 0, so that the largest x and y give the area of its
// rectangle.
std::size_t solidTriangles(const TriangleMesh &samples)
{
    if (samples.vertices.empty())
        return 0;
    float right = samples.vertices[0].x, bottom = samples.vertices[0].y;
    for (const MeshVertex &v : samples.vertices)
        right = std::max(right, v.x), bottom = std::max(bottom, v.y);
    // A top short of its rectangle has holes: walls along its outline.
    double area = 0;
    for (const MeshTriangle &t : samples.triangles) {
        const MeshVertex &a = samples.vertices[t.a], &b = samples.vertices[t.b],
                         &c = samples.vertices[t.c];
        // The cross product is twice a triangle's area. A full 3 x 3 map sums to 8 = 2 * 2 * 2,
        // and with one cell gone it is 6, which picks the outline count. Whole-number positions
        // keep these sums exact, so comparing with != works.
        area += double(b.x - a.x) * double(c.y - a.y) - double(b.y - a.y) * double(c.x - a.x);
    }
    if (area != 2 * double(right) * double(bottom))
        return samples.triangles.size() +
               outlineClosureTriangles(samples.triangles.size(), outlineEdgeCount(samples));
    // The loop has one vertex per border sample the top uses.
    const auto border = std::size_t(
        std::count_if(samples.vertices.begin(), samples.vertices.end(), [&](const MeshVertex &v) {
            return v.x == 0 || v.y == 0 || v.x == right || v.y == bottom;
        }));
    // The full 3 x 3 grid has 8 border vertices, so its 8 top facets gain 3 * 8 and the solid has
    // 32.
    return samples.triangles.size() + closureTriangles(border);
}
