/*
 * Meshes one rectangular tile of a sample grid, adding vertices until no triangle strays from its
 * inside samples beyond the error bound. mesh() resets the arrays, cuts the rectangle in two,
 * threads the side vertices in along the hull, then pops triangles off a queue and inserts their
 * worst samples. Each insertion runs a split, which fills m_pending with the edges facing the new
 * vertex, then legalise(), which drains it. Meanwhile setTriangle() lists the touched triangles in
 * m_changed for rescanChanged() to scan and queue. Triangles keep their index when reshaped, so
 * stamps tell live queue entries from stale ones.
 */
#include "adaptive/tileTriangulator.h"

#include <stdexcept>

namespace adaptive {

namespace {

// Slots wrap round: edge i runs from v[i] to v[next(i)], and v[prev(i)] is the corner facing it.
int next(int i) { return i == 2 ? 0 : i + 1; }
int prev(int i) { return i == 0 ? 2 : i - 1; }

} // namespace

int TileTriangulator::addVertex(int x, int y)
{
    m_vertices.push_back({x, y, m_grid->at(x, y)});
    // Stays -1 until setTriangle() sees a hull edge start here; a vertex inside the tile keeps it.
    m_hullOwner.push_back(-1);
    return int(m_vertices.size()) - 1;
}

int TileTriangulator::newTriangle()
{
    m_triangles.push_back({});
    // A seen value one behind makes the first setTriangle() list the new triangle in m_changed. At
    // insertion 0 the unsigned subtraction wraps to 4294967295, which still differs from 0.
    m_state.push_back({0, m_insertion - 1, 0, 0});
    return int(m_triangles.size()) - 1;
}

// Edge ids are 4 * triangle + slot (a shift, not a division, to undo); setting a triangle also
// points each neighbour's twin edge back at it.
void TileTriangulator::setTriangle(int t, int a, int b, int c, int na, int nb, int nc)
{
    Triangle &tri = m_triangles[std::size_t(t)];
    tri = {{a, b, c}, {na, nb, nc}};
    for (int i = 0; i < 3; ++i) {
        // Twin 14, for example, is triangle 3, slot 2. Only the neighbour's link is rewritten, not
        // its shape, so its stamp stays and its queue entry remains valid.
        const int twin = tri.n[i];
        if (twin < 0)
            m_hullOwner[std::size_t(tri.v[i])] = t;
        else
            m_triangles[std::size_t(twin >> 2)].n[twin & 3] = 4 * t + i;
    }
    State &state = m_state[std::size_t(t)];
    ++state.stamp;
    // However many flips touch t during one insertion, it is listed once and later scanned in its
    // final shape.
    if (state.seen != m_insertion) {
        state.seen = m_insertion;
        m_changed.push_back(t);
    }
}

void TileTriangulator::splitHullEdge(int t, int i, int p)
{
    // A copy, because newTriangle() may move the array and setTriangle() overwrites t.
    const Triangle tri = m_triangles[std::size_t(t)];
    const int a = tri.v[i], b = tri.v[next(i)], c = tri.v[prev(i)];
    const int nbc = tri.n[next(i)], nca = tri.n[prev(i)];
    const int t1 = newTriangle();
    setTriangle(t, c, a, p, nca, -1, 4 * t1 + 1);
    // The hull edge p -> b now belongs to t1, so setTriangle() records t1 as p's owner; mesh()
    // needs that to place the next side vertex.
    setTriangle(t1, b, c, p, nbc, 4 * t + 2, -1);
    // p is the last corner of both triangles, so slot 0 is the edge facing it.
    m_pending.assign({4 * t, 4 * t1});
}

void TileTriangulator::splitInside(int t, int p)
{
    const Triangle tri = m_triangles[std::size_t(t)];
    const int a = tri.v[0], b = tri.v[1], c = tri.v[2];
    // Both must exist before the first setTriangle(), which already writes twin links into them.
    const int t1 = newTriangle(), t2 = newTriangle();
    setTriangle(t, a, b, p, tri.n[0], 4 * t1 + 2, 4 * t2 + 1);
    setTriangle(t1, b, c, p, tri.n[1], 4 * t2 + 2, 4 * t + 1);
    setTriangle(t2, c, a, p, tri.n[2], 4 * t + 2, 4 * t1 + 1);
    m_pending.assign({4 * t, 4 * t1, 4 * t2});
}

void TileTriangulator::splitEdge(int t, int i, int p)
{
    const Triangle tri = m_triangles[std::size_t(t)];
    const int twin = tri.n[i];
    if (twin < 0)
        throw std::logic_error("adaptive mesher: a sample inside a tile fell on its hull");
    const int u = twin >> 2, j = twin & 3;
    const Triangle other = m_triangles[std::size_t(u)];
    // The twin runs b -> a, so d, the corner of u off the shared edge, sits just before slot j.
    // The quad a, d, b, c becomes four triangles meeting at p.
    const int a = tri.v[i], b = tri.v[next(i)], c = tri.v[prev(i)], d = other.v[prev(j)];
    const int nbc = tri.n[next(i)], nca = tri.n[prev(i)];
    const int nad = other.n[next(j)], ndb = other.n[prev(j)];
    const int t1 = newTriangle(), u1 = newTriangle();
    setTriangle(t, c, a, p, nca, 4 * u + 2, 4 * t1 + 1);
    setTriangle(t1, b, c, p, nbc, 4 * t + 2, 4 * u1 + 1);
    setTriangle(u, a, d, p, nad, 4 * u1 + 2, 4 * t + 1);
    setTriangle(u1, d, b, p, ndb, 4 * t1 + 2, 4 * u + 1);
    m_pending.assign({4 * t, 4 * t1, 4 * u, 4 * u1});
}

// Lawson flips around the new vertex p until every edge facing it is
// locally Delaunay. The strict in-circle test never flips four cocircular
// lattice points back and forth.
void TileTriangulator::legalise(int p)
{
    while (!m_pending.empty()) {
        const int edge = m_pending.back();
        m_pending.pop_back();
        // The corner facing a pending edge is p. u lies across that edge and does not hold p, so
        // no other pending id names t or u, and rewriting both leaves the stack valid.
        const int t = edge >> 2, i = edge & 3;
        const Triangle tri = m_triangles[std::size_t(t)];
        const int twin = tri.n[i];
        if (twin < 0)
            continue;
        const int u = twin >> 2, j = twin & 3;
        const Triangle other = m_triangles[std::size_t(u)];
        const int a = tri.v[i], b = tri.v[next(i)], d = other.v[prev(j)];
        const Vertex &va = m_vertices[std::size_t(a)], &vb = m_vertices[std::size_t(b)],
                     &vc = m_vertices[std::size_t(p)], &vd = m_vertices[std::size_t(d)];
        if (!inCircle(va.x, va.y, vb.x, vb.y, vc.x, vc.y, vd.x, vd.y))
            continue;
        const int nbc = tri.n[next(i)], nca = tri.n[prev(i)];
        const int nad = other.n[next(j)], ndb = other.n[prev(j)];
        // The diagonal a-b gives way to p-d, reusing both indices, so a flip never changes the
        // triangle count.
        setTriangle(t, p, a, d, nca, nad, 4 * u + 2);
        setTriangle(u, d, b, p, ndb, nbc, 4 * t + 2);
        // p is now corner 0 of t and corner 2 of u, so the edges facing it are slot 1 and slot 0.
        m_pending.push_back(4 * t + 1);
        m_pending.push_back(4 * u);
    }
}

void TileTriangulator::rescanChanged()
{
    // Shrinking by one sample leaves the sides out, so no candidate can land on a hull edge, which
    // splitEdge() refuses.
    const ScanBox box{m_rect.x0 + 1, m_rect.y0 + 1, m_rect.x1 - 1, m_rect.y1 - 1};
    for (const int t : m_changed) {
        const Triangle &tri = m_triangles[std::size_t(t)];
        const Vertex &a = m_vertices[std::size_t(tri.v[0])], &b = m_vertices[std::size_t(tri.v[1])],
                     &c = m_vertices[std::size_t(tri.v[2])];
        // Twice-area 1 holds no sample but its corners (Pick's theorem): most
        // of a dense mesh's triangles, skipped before the scan's setup.
        if (orient(a.x, a.y, b.x, b.y, c.x, c.y) <= 1)
            continue;
        const ScanResult worst = scanTriangle(*m_grid, a, b, c, box);
        if (worst.deviation <= 0 || !m_bound.exceeded(worst.deviation, worst.area))
            continue;
        State &state = m_state[std::size_t(t)];
        state.candidateX = worst.x;
        state.candidateY = worst.y;
        // The deviation carries a factor of the area, divided out so triangles of different sizes
        // compare. A deviation of 24 at area 8 with 4 steps per unit gives 24 / 32 = 0.75.
        m_queue.push(float(double(worst.deviation) / (double(worst.area) * m_grid->stepsPerUnit())),
                     {t, state.stamp});
    }
    m_changed.clear();
}

void TileTriangulator::insertSample(int t, int x, int y)
{
    ++m_insertion;
    const int p = addVertex(x, y);
    const Triangle &tri = m_triangles[std::size_t(t)];
    for (int i = 0; i < 3; ++i) {
        const Vertex &a = m_vertices[std::size_t(tri.v[i])],
                     &b = m_vertices[std::size_t(tri.v[next(i)])];
        // The sample lies in the closed triangle, so zero here puts it on this very edge.
        // splitInside() would then leave a triangle of no area.
        if (orient(a.x, a.y, b.x, b.y, x, y) == 0) {
            splitEdge(t, i, p);
            legalise(p);
            return;
        }
    }
    splitInside(t, p);
    legalise(p);
}

void TileTriangulator::mesh(const SampleGrid &grid, const ErrorBound &bound, TileRect rect,
                            const TileSides &sides, TileMesh &out)
{
    m_grid = &grid;
    m_bound = bound;
    m_rect = rect;
    m_vertices.clear();
    m_triangles.clear();
    m_state.clear();
    m_hullOwner.clear();
    m_changed.clear();
    m_queue.clear();
    m_insertion = 0;

    const int topLeft = addVertex(rect.x0, rect.y0), topRight = addVertex(rect.x1, rect.y0),
              bottomRight = addVertex(rect.x1, rect.y1), bottomLeft = addVertex(rect.x0, rect.y1);
    const int first = newTriangle(), second = newTriangle();
    setTriangle(first, topLeft, topRight, bottomLeft, -1, 4 * second + 2, -1);
    setTriangle(second, topRight, bottomRight, bottomLeft, -1, -1, 4 * first + 1);

    // The sides' vertices split hull edges in walking order: each lands on
    // the hull edge that starts at the vertex before it.
    const std::vector<BorderPoint> *walk[4] = {&sides.top, &sides.right, &sides.bottom,
                                               &sides.left};
    const int starts[4] = {topLeft, topRight, bottomRight, bottomLeft};
    for (int s = 0; s < 4; ++s) {
        int before = starts[s];
        for (const BorderPoint &point : *walk[s]) {
            const int p = addVertex(point.x, point.y);
            const int t = m_hullOwner[std::size_t(before)];
            const Triangle &tri = m_triangles[std::size_t(t)];
            int i = 0;
            // The owner holds the one hull edge starting at this vertex, so the search ends within
            // three slots.
            while (tri.v[i] != before)
                ++i;
            splitHullEdge(t, i, p);
            legalise(p);
            before = p;
        }
    }
    // Samples inserted from here on are inside the tile, so this count separates the two kinds by
    // index.
    const auto sideVertices = std::uint32_t(m_vertices.size());

    // Scanning waits until all side vertices are in, since each of them reshapes triangles.
    m_changed.clear();
    for (int t = 0; t < int(m_triangles.size()); ++t)
        m_changed.push_back(t);
    rescanChanged();

    ErrorQueue::Entry entry{};
    while (m_queue.pop(entry)) {
        const auto t = std::size_t(entry.triangle);
        const State &state = m_state[t];
        // The triangle was reshaped after this entry was queued; its newer shape got its own entry
        // if it exceeded the bound.
        if (state.stamp != entry.stamp)
            continue;
        insertSample(entry.triangle, state.candidateX, state.candidateY);
        rescanChanged();
    }

    out.samples.clear();
    out.offsets.clear();
    out.corner =
        std::uint32_t(std::size_t(rect.y0) * std::size_t(grid.width()) + std::size_t(rect.x0));
    out.mapWidth = std::uint32_t(grid.width());
    // Differences up to 255 fit a byte each: 2 rows down and 3 columns across packs to 2 * 256 + 3
    // = 515. The unused array stays empty, which is how TileMesh tells the two forms apart.
    if (rect.x1 - rect.x0 < 256 && rect.y1 - rect.y0 < 256) {
        out.offsets.resize(m_vertices.size());
        for (std::size_t v = 0; v < m_vertices.size(); ++v)
            out.offsets[v] =
                std::uint16_t((m_vertices[v].y - rect.y0) << 8 | (m_vertices[v].x - rect.x0));
    } else {
        out.samples.resize(m_vertices.size());
        for (std::size_t v = 0; v < m_vertices.size(); ++v)
            out.samples[v] =
                std::uint32_t(std::size_t(m_vertices[v].y) * std::size_t(grid.width()) +
                              std::size_t(m_vertices[v].x));
    }
    out.compact.clear();
    out.triangles.clear();
    // With 65536 vertices the largest index is 65535, the last that fits 16 bits.
    if (m_vertices.size() <= 65536) {
        out.compact.resize(3 * m_triangles.size());
        for (std::size_t t = 0; t < m_triangles.size(); ++t)
            for (int k = 0; k < 3; ++k)
                out.compact[3 * t + std::size_t(k)] = std::uint16_t(m_triangles[t].v[k]);
    } else {
        out.triangles.resize(m_triangles.size());
        for (std::size_t t = 0; t < m_triangles.size(); ++t) {
            const Triangle &tri = m_triangles[t];
            out.triangles[t] = {std::uint32_t(tri.v[0]), std::uint32_t(tri.v[1]),
                                std::uint32_t(tri.v[2])};
        }
    }
    out.sideVertices = sideVertices;
}

} // namespace adaptive
