/*
 * Judges a mesh by brute force and returns a description of the first fault found, or an empty
 * string. Heights become whole steps of one common scale, so the error bound is compared in
 * integers without rounding. checkMesh takes the vertices first, then the triangles with their
 * areas and edges, then every sample under each triangle. The order matters: later stages index
 * with ids and positions already proved in range and rely on every doubled area being positive.
 */
#include "meshChecker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace {

// A 53-bit mantissa times 257 and a doubled area can pass 64 bits. __extension__ keeps pedantic
// builds from warning about the non-standard type.
__extension__ typedef __int128 Wide;

// The samples as exact integers with a common scale: value = steps * 2^shift
// (floats), steps / 257 (16-bit) or steps (8-bit).
struct ExactHeights {
    std::vector<std::int64_t> steps;
    int shift = 0;        // floats: the power of two of one step
    std::int64_t per = 1; // 16-bit: 257 steps a height unit
};

ExactHeights exactHeights(const HeightField &f)
{
    ExactHeights out;
    const std::size_t n = f.sampleCount();
    out.steps.resize(n);
    if (f.depth == SampleDepth::U8) {
        for (std::size_t i = 0; i < n; ++i)
            out.steps[i] = f.heights[i];
    } else if (f.depth == SampleDepth::U16) {
        out.per = 257;
        for (std::size_t i = 0; i < n; ++i)
            out.steps[i] = f.wide[i];
    } else {
        // Each float is mantissa * 2^(exponent - 24); use the smallest power.
        int low = 1000;
        // Missing samples are passed over because what they hold could drag the common scale down;
        // zeros fit any scale.
        for (std::size_t i = 0; i < n; ++i)
            if (f.real[i] != 0 && (f.validity.empty() || f.validity[i])) {
                // For 1.5 frexp gives 0.75 and e = 1, so its step is 2^-23 and 1.5 becomes
                // 12582912 steps.
                int e = 0;
                std::frexp(f.real[i], &e);
                low = std::min(low, e - 24);
            }
        // No float has an exponent near 1000, so the start value surviving means every sample is
        // zero or missing.
        if (low == 1000)
            low = 0;
        out.shift = low;
        // Scaling by the smallest power makes every value whole, so the cast drops nothing. It
        // needs the largest exponent to be at most 39 above the smallest, which keeps the steps
        // below 2^63.
        for (std::size_t i = 0; i < n; ++i)
            out.steps[i] = f.validity.empty() || f.validity[i]
                               ? std::int64_t(std::ldexp(double(f.real[i]), -low))
                               : 0;
    }
    return out;
}

// Twice the signed area of a, b, p, which stays whole on grid points: positive for (0, 0), (1, 0),
// (0, 1), negative with two of them swapped, zero when they are in line.
std::int64_t cross(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by,
                   std::int64_t px, std::int64_t py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Cells off the map count as not inside, so the outline test may ask about the far side of a
// border edge. The range tests must come before cellValid.
bool cellInside(const HeightField &f, std::int64_t c, std::int64_t r)
{
    return c >= 0 && r >= 0 && c + 1 < f.width && r + 1 < f.height && f.cellValid(int(c), int(r));
}

// True when the counter-clockwise triangle and the open unit cell at (c, r)
// share area: no separating axis among the cell's sides and the triangle's.
bool overlapsCell(const std::int64_t x[3], const std::int64_t y[3], std::int64_t c, std::int64_t r)
{
    // Touching is not overlapping, hence <= and >=: a triangle ending at column c leaves the cell
    // starting there alone.
    if (std::max({x[0], x[1], x[2]}) <= c || std::min({x[0], x[1], x[2]}) >= c + 1 ||
        std::max({y[0], y[1], y[2]}) <= r || std::min({y[0], y[1], y[2]}) >= r + 1)
        return false;
    // The triangle lies where cross is positive for each of its sides, so a side with no cell
    // corner strictly there separates the two.
    for (int k = 0; k < 3; ++k) {
        const int j = (k + 1) % 3;
        bool anyInside = false;
        for (const auto &[px, py] :
             {std::pair{c, r}, std::pair{c + 1, r}, std::pair{c, r + 1}, std::pair{c + 1, r + 1}})
            anyInside = anyInside || cross(x[k], y[k], x[j], y[j], px, py) > 0;
        if (!anyInside)
            return false;
    }
    return true;
}

} // namespace

std::string checkMesh(const HeightField &field, const TriangleMesh &mesh, double maxError)
{
    std::ostringstream fault;
    const std::int64_t w = field.width, h = field.height;
    if (w < 2 || h < 2) {
        if (!mesh.vertices.empty() || !mesh.triangles.empty())
            return "a map narrower than 2 samples gave a non-empty mesh";
        return {};
    }
    const ExactHeights exact = exactHeights(field);

    // Vertices: whole sample positions, each once, with the sample's float.
    std::vector<std::int64_t> vx(mesh.vertices.size()), vy(mesh.vertices.size());
    std::set<std::int64_t> positions;
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
        const MeshVertex &p = mesh.vertices[v];
        // The cast cuts off any fraction, so converting back and comparing exposes a vertex
        // between samples.
        vx[v] = std::int64_t(p.x);
        vy[v] = std::int64_t(p.y);
        if (float(vx[v]) != p.x || float(vy[v]) != p.y || vx[v] < 0 || vy[v] < 0 || vx[v] >= w ||
            vy[v] >= h)
            return (fault << "vertex " << v << " is not a sample position", fault.str());
        if (!field.valid(int(vx[v]), int(vy[v])))
            return (fault << "vertex " << v << " is a sample without a height", fault.str());
        const float z = field.heightFloat(int(vx[v]), int(vy[v]));
        // Comparing bytes also tells -0 from 0.
        if (std::memcmp(&z, &p.z, sizeof z) != 0)
            return (fault << "vertex " << v << " does not carry its sample's height", fault.str());
        // As vx is below w, the row-major index is different for every position.
        if (!positions.insert(vy[v] * w + vx[v]).second)
            return (fault << "vertex " << v << " repeats a position", fault.str());
    }

    // Triangles: counter-clockwise, areas summing to the rectangle, edges
    // paired inside and lying on the rectangle's sides outside.
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
    std::vector<char> used(mesh.vertices.size(), 0);
    Wide area = 0;
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
        const std::uint32_t id[3] = {mesh.triangles[t].a, mesh.triangles[t].b, mesh.triangles[t].c};
        for (const std::uint32_t i : id) {
            if (i >= mesh.vertices.size())
                return (fault << "triangle " << t << " indexes past the vertices", fault.str());
            used[i] = 1;
        }
        const std::int64_t a2 =
            cross(vx[id[0]], vy[id[0]], vx[id[1]], vy[id[1]], vx[id[2]], vy[id[2]]);
        if (a2 <= 0)
            return (fault << "triangle " << t << (a2 == 0 ? " is degenerate" : " is clockwise"),
                    fault.str());
        area += a2;
        // Comparing total areas would not tell which cells are covered, so with holes each cell in
        // the triangle's bounding box is tested on its own.
        if (field.hasHoles()) {
            std::int64_t x[3], y[3];
            for (int k = 0; k < 3; ++k) {
                x[k] = vx[id[k]];
                y[k] = vy[id[k]];
            }
            for (std::int64_t r = std::min({y[0], y[1], y[2]}); r < std::max({y[0], y[1], y[2]});
                 ++r)
                for (std::int64_t c = std::min({x[0], x[1], x[2]});
                     c < std::max({x[0], x[1], x[2]}); ++c)
                    if (!cellInside(field, c, r) && overlapsCell(x, y, c, r))
                        return (fault << "triangle " << t << " covers the cell (" << c << "," << r
                                      << ") that misses a corner",
                                fault.str());
        }
        // Neighbours with the same winding run along their common edge in opposite directions, so
        // the same direction twice means two triangles on one side of it.
        for (int k = 0; k < 3; ++k)
            if (++edges[{id[k], id[(k + 1) % 3]}] > 1)
                return (fault << "triangle " << t << " repeats a directed edge", fault.str());
    }
    std::int64_t cells = 0;
    for (std::int64_t r = 0; r + 1 < h; ++r)
        for (std::int64_t c = 0; c + 1 < w; ++c)
            cells += cellInside(field, c, r);
    // Areas are doubled, so a valid cell counts 2. Every area is positive, so an overlap cannot be
    // cancelled by another triangle.
    if (area != Wide(2 * cells))
        return "the triangles' areas do not sum to the valid cells";
    for (std::size_t v = 0; v < used.size(); ++v)
        if (!used[v])
            return (fault << "vertex " << v << " is in no triangle", fault.str());
    for (const auto &[edge, count] : edges) {
        // A reverse edge makes this an inner one, and as no directed edge repeats it has exactly
        // two triangles.
        if (edges.count({edge.second, edge.first}))
            continue;
        const std::int64_t ax = vx[edge.first], ay = vy[edge.first], bx = vx[edge.second],
                           by = vy[edge.second];
        // An edge with one triangle runs along the valid cells' outline:
        // each unit of it has a valid cell on exactly one hand.
        bool onOutline = ax == bx || ay == by;
        // On an axis-aligned edge one of the differences is zero, so the sum is its length in
        // cells.
        const std::int64_t steps = std::abs(bx - ax) + std::abs(by - ay);
        for (std::int64_t k = 0; onOutline && k < steps; ++k) {
            // Counting from the smaller end makes the direction irrelevant: the edge (3, 5)-(3, 2)
            // visits rows 2, 3 and 4 and compares the cells in columns 2 and 3.
            const std::int64_t px = std::min(ax, bx) + (ax == bx ? 0 : k),
                               py = std::min(ay, by) + (ay == by ? 0 : k);
            const bool before =
                ax == bx ? cellInside(field, px - 1, py) : cellInside(field, px, py - 1);
            const bool after = cellInside(field, px, py);
            onOutline = before != after;
        }
        if (!onOutline)
            return (fault << "edge (" << ax << "," << ay << ")-(" << bx << "," << by
                          << ") has one triangle but is not on the valid cells' outline",
                    fault.str());
    }

    // The bound: |D| <= E * A in steps, with E = m * 2^e exactly, so
    // |D| <= m * per * A * 2^(e - shift).
    int e = 0;
    // Splits the bound without loss: 0.5 gives m = 2^52 and e = -53. A bound of 0 gives m = 0.
    const double mantissa = std::frexp(maxError, &e);
    const auto m = std::int64_t(std::ldexp(mantissa, 53));
    e -= 53;
    const int net = e - exact.shift; // E in steps = m * per * 2^net
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
        const std::uint32_t id[3] = {mesh.triangles[t].a, mesh.triangles[t].b, mesh.triangles[t].c};
        std::int64_t x[3], y[3], z[3];
        for (int k = 0; k < 3; ++k) {
            x[k] = vx[id[k]];
            y[k] = vy[id[k]];
            z[k] = exact.steps[std::size_t(y[k] * w + x[k])];
        }
        const std::int64_t a2 = cross(x[0], y[0], x[1], y[1], x[2], y[2]);
        const std::int64_t x0 = std::min({x[0], x[1], x[2]}), x1 = std::max({x[0], x[1], x[2]});
        const std::int64_t y0 = std::min({y[0], y[1], y[2]}), y1 = std::max({y[0], y[1], y[2]});
        for (std::int64_t py = y0; py <= y1; ++py)
            for (std::int64_t px = x0; px <= x1; ++px) {
                // The doubled areas opposite corners 0, 1 and 2, which add up to a2. A negative
                // one puts the sample outside; zero is on a side, so samples on a common edge are
                // checked against both triangles.
                const std::int64_t w0 = cross(x[1], y[1], x[2], y[2], px, py);
                const std::int64_t w1 = cross(x[2], y[2], x[0], y[0], px, py);
                const std::int64_t w2 = cross(x[0], y[0], x[1], y[1], px, py);
                if (w0 < 0 || w1 < 0 || w2 < 0)
                    continue;
                if (!field.valid(int(px), int(py)))
                    return (fault << "triangle " << t << " covers the sample (" << px << "," << py
                                  << ") without a height",
                            fault.str());
                // The error times a2, which avoids a division. Corners (0, 0), (2, 0), (0, 2) with
                // heights 0, 4, 0 have a2 = 4, and at (1, 0) the weights are 2, 2, 0: a sample of
                // height 1 gives 8 - 4 = 4, an error of one step.
                Wide d = Wide(w0) * z[0] + Wide(w1) * z[1] + Wide(w2) * z[2] -
                         Wide(a2) * exact.steps[std::size_t(py * w + px)];
                if (d < 0)
                    d = -d;
                // d > allowed * 2^net; for a whole d that is d > floor of it.
                Wide allowed = Wide(m) * exact.per * a2;
                // Extreme shifts are cut off, since a left shift may overflow and a right shift by
                // 128 or more is undefined: past 40 the bound counts as met, past 126 the
                // allowance is 0.
                if (net >= 0)
                    allowed = net > 40 ? d : allowed << net;
                else
                    allowed = -net > 126 ? 0 : allowed >> -net;
                if (d > allowed)
                    return (fault << "sample (" << px << "," << py << ") lies more than "
                                  << maxError << " from triangle " << t,
                            fault.str());
            }
    }
    return {};
}
