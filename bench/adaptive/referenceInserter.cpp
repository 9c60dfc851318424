/*
 * Builds a triangle mesh over a height grid by plain greedy insertion. Two triangles cover the
 * grid at first; then the triangle with the largest error is split at its worst sample, edges are
 * flipped until the mesh is Delaunay again, and the changed triangles are scanned anew. A priority
 * queue holds the triangles beyond the bound, and the work ends when it runs empty. Triangles are
 * rewritten in place, so a stamp per triangle tells current queue entries from outdated ones.
 */
#include "bench/adaptive/referenceInserter.h"

#include "adaptive/exactPredicate.h"
#include "adaptive/sampleGrid.h"

#include <algorithm>
#include <cstdint>
#include <queue>
#include <stdexcept>
#include <vector>

using namespace adaptive;

namespace {

// Half-edges: slot e of triangle e / 3 runs from corner[e] to the next
// corner; twin[e] is the same edge seen from the other side, -1 on the hull.
class Reference {
public:
    Reference(const SampleGrid &grid, ErrorBound bound) : m_grid(grid), m_bound(bound) {}

    TriangleMesh run(const HeightField &field)
    {
        const int w = m_grid.width() - 1, h = m_grid.height() - 1;
        const int tl = vertex(0, 0), tr = vertex(w, 0), br = vertex(w, h), bl = vertex(0, h);
        // The two halves share the diagonal from tr to bl: slot 1 of a and slot 2 of b are twins,
        // and the other four edges lie on the hull.
        const int a = addTriangle(), b = addTriangle();
        set(a, tl, tr, bl, -1, 3 * b + 2, -1);
        set(b, tr, br, bl, -1, -1, 3 * a + 1);
        scan(a);
        scan(b);
        while (!m_queue.empty()) {
            const Entry top = m_queue.top();
            m_queue.pop();
            // A split or flip has changed the triangle since this entry was queued, so its error
            // and pick no longer apply. The rescan has queued a fresh entry if one was needed.
            if (m_stamp[std::size_t(top.triangle)] != top.stamp)
                continue;
            insert(top.triangle);
        }
        TriangleMesh mesh;
        // Heights are read from the field again; the grid's integer steps serve only the error
        // tests.
        for (std::size_t v = 0; v < m_x.size(); ++v)
            mesh.vertices.push_back(
                {float(m_x[v]), float(m_y[v]), field.heightFloat(m_x[v], m_y[v])});
        for (std::size_t t = 0; t < m_stamp.size(); ++t)
            mesh.triangles.push_back({std::uint32_t(m_corner[3 * t]),
                                      std::uint32_t(m_corner[3 * t + 1]),
                                      std::uint32_t(m_corner[3 * t + 2])});
        return mesh;
    }

private:
    struct Entry {
        double error;
        int triangle;
        std::uint32_t stamp;
        bool operator<(const Entry &o) const
        {
            // The queue's top is the largest error, and among equal errors the lowest triangle
            // index, which makes the insertion order repeatable.
            return error < o.error || (error == o.error && triangle > o.triangle);
        }
    };

    // Both stay within one triangle's three slots: next(5) is 3 and prev(3) is 5.
    static int next(int e) { return e % 3 == 2 ? e - 2 : e + 1; }
    static int prev(int e) { return e % 3 == 0 ? e + 2 : e - 1; }

    int vertex(int x, int y)
    {
        m_x.push_back(x);
        m_y.push_back(y);
        m_z.push_back(m_grid.at(x, y));
        return int(m_x.size()) - 1;
    }
    int addTriangle()
    {
        m_corner.insert(m_corner.end(), 3, 0);
        m_twin.insert(m_twin.end(), 3, -1);
        m_stamp.push_back(0);
        m_pick.push_back({0, 0});
        return int(m_stamp.size()) - 1;
    }
    void link(int e, int f)
    {
        m_twin[std::size_t(e)] = f;
        if (f >= 0)
            m_twin[std::size_t(f)] = e;
    }
    // Rewrites triangle t whole. Linking also corrects the neighbours' twins, the new stamp voids
    // t's queued entries, and m_touched has insert rescan it.
    void set(int t, int a, int b, int c, int ta, int tb, int tc)
    {
        m_corner[std::size_t(3 * t)] = a;
        m_corner[std::size_t(3 * t + 1)] = b;
        m_corner[std::size_t(3 * t + 2)] = c;
        link(3 * t, ta);
        link(3 * t + 1, tb);
        link(3 * t + 2, tc);
        ++m_stamp[std::size_t(t)];
        m_touched.push_back(t);
    }

    // Every sample of the closed triangle, tested one by one.
    void scan(int t)
    {
        const int *c = &m_corner[std::size_t(3 * t)];
        const std::int64_t ax = m_x[std::size_t(c[0])], ay = m_y[std::size_t(c[0])],
                           bx = m_x[std::size_t(c[1])], by = m_y[std::size_t(c[1])],
                           cx = m_x[std::size_t(c[2])], cy = m_y[std::size_t(c[2])];
        const Plane plane = planeOf(ax, ay, m_z[std::size_t(c[0])], bx, by, m_z[std::size_t(c[1])],
                                    cx, cy, m_z[std::size_t(c[2])]);
        std::int64_t worst = 0;
        int wx = 0, wy = 0;
        for (std::int64_t y = std::min({ay, by, cy}); y <= std::max({ay, by, cy}); ++y)
            for (std::int64_t x = std::min({ax, bx, cx}); x <= std::max({ax, bx, cx}); ++x) {
                if (orient(ax, ay, bx, by, x, y) < 0 || orient(bx, by, cx, cy, x, y) < 0 ||
                    orient(cx, cy, ax, ay, x, y) < 0)
                    continue;
                // The deviation is kept multiplied by plane.area, so it stays an integer and needs
                // no division here.
                std::int64_t dev = plane.base + plane.slopeX * (x - ax) + plane.slopeY * (y - ay) -
                                   plane.area * m_grid.at(int(x), int(y));
                dev = dev < 0 ? -dev : dev;
                if (dev > worst) {
                    worst = dev;
                    wx = int(x);
                    wy = int(y);
                }
            }
        if (worst == 0 || !m_bound.exceeded(worst, plane.area))
            return;
        m_pick[std::size_t(t)] = {wx, wy};
        // Undoes the scaling to get height units: a worst of 20 with area 8 and 2 steps per unit
        // gives 20 / 16 = 1.25.
        m_queue.push({double(worst) / (double(plane.area) * m_grid.stepsPerUnit()), t,
                      m_stamp[std::size_t(t)]});
    }

    // Flips edge e (the new vertex opposite it) while it is not Delaunay.
    void legalise(int e)
    {
        const int f = m_twin[std::size_t(e)];
        if (f < 0)
            return;
        // Edge e runs from a to b with the new vertex c opposite; d is the far corner of the
        // triangle across it.
        const int a = m_corner[std::size_t(e)], b = m_corner[std::size_t(next(e))],
                  c = m_corner[std::size_t(prev(e))], d = m_corner[std::size_t(prev(f))];
        auto x = [&](int v) { return std::int64_t(m_x[std::size_t(v)]); };
        auto y = [&](int v) { return std::int64_t(m_y[std::size_t(v)]); };
        if (!inCircle(x(a), y(a), x(b), y(b), x(c), y(c), x(d), y(d)))
            return;
        const int nad = m_twin[std::size_t(next(f))], nbc = m_twin[std::size_t(next(e))];
        m_corner[std::size_t(next(e))] = d; // (a, d, c)
        m_corner[std::size_t(next(f))] = c; // (b, c, d)
        // The flip replaces ab by dc. Edge ad moves into slot e and bc into slot f, while ca and
        // db keep their slots.
        link(e, nad);
        link(f, nbc);
        link(next(e), next(f));
        // The corners were changed without set, so the stamps and the touched list must be updated
        // here, or a stale pick could still be inserted.
        ++m_stamp[std::size_t(e / 3)];
        ++m_stamp[std::size_t(f / 3)];
        m_touched.push_back(e / 3);
        m_touched.push_back(f / 3);
        // Edges ad and db now face the new vertex and may have lost the Delaunay property in turn.
        legalise(e);
        legalise(prev(f));
    }

    void insert(int t)
    {
        const auto [px, py] = m_pick[std::size_t(t)];
        const int p = vertex(px, py);
        m_touched.clear();
        // A sample on an edge needs the other split: joining it to all three corners would leave a
        // triangle without area.
        int onEdge = -1;
        for (int e = 3 * t; e < 3 * t + 3; ++e) {
            const int a = m_corner[std::size_t(e)], b = m_corner[std::size_t(next(e))];
            if (orient(m_x[std::size_t(a)], m_y[std::size_t(a)], m_x[std::size_t(b)],
                       m_y[std::size_t(b)], px, py) == 0)
                onEdge = e;
        }
        if (onEdge < 0) {
            const int a = m_corner[std::size_t(3 * t)], b = m_corner[std::size_t(3 * t + 1)],
                      c = m_corner[std::size_t(3 * t + 2)];
            // Saved first, because the set of t below overwrites these slots. Each new triangle
            // has p as its third corner, so slot 0 is the outer edge that legalise expects.
            const int hbc = m_twin[std::size_t(3 * t + 1)], hca = m_twin[std::size_t(3 * t + 2)];
            const int t1 = addTriangle(), t2 = addTriangle();
            set(t, a, b, p, m_twin[std::size_t(3 * t)], 3 * t1 + 2, 3 * t2 + 1);
            set(t1, b, c, p, hbc, 3 * t2 + 2, 3 * t + 1);
            set(t2, c, a, p, hca, 3 * t + 2, 3 * t1 + 1);
            legalise(3 * t);
            legalise(3 * t1);
            legalise(3 * t2);
        } else {
            const int e = onEdge, f = m_twin[std::size_t(e)];
            const int a = m_corner[std::size_t(e)], b = m_corner[std::size_t(next(e))],
                      c = m_corner[std::size_t(prev(e))];
            const int hbc = m_twin[std::size_t(next(e))], hca = m_twin[std::size_t(prev(e))];
            const int t1 = addTriangle();
            // On the hull there is no triangle across: t becomes two, and both halves of the split
            // edge stay on the hull.
            if (f < 0) {
                set(t, c, a, p, hca, -1, 3 * t1 + 1);
                set(t1, b, c, p, hbc, 3 * t + 2, -1);
                legalise(3 * t);
                legalise(3 * t1);
            } else {
                // Inside, the triangle u across the edge is split as well, which leaves four
                // triangles around p.
                const int u = f / 3, d = m_corner[std::size_t(prev(f))];
                const int had = m_twin[std::size_t(next(f))], hdb = m_twin[std::size_t(prev(f))];
                const int u1 = addTriangle();
                set(t, c, a, p, hca, 3 * u + 2, 3 * t1 + 1);
                set(t1, b, c, p, hbc, 3 * t + 2, 3 * u1 + 1);
                set(u, a, d, p, had, 3 * u1 + 2, 3 * t + 1);
                set(u1, d, b, p, hdb, 3 * t1 + 2, 3 * u + 1);
                legalise(3 * t);
                legalise(3 * t1);
                legalise(3 * u);
                legalise(3 * u1);
            }
        }
        std::vector<int> touched;
        touched.swap(m_touched);
        std::sort(touched.begin(), touched.end());
        // Flips can touch a triangle several times. Scanning once, after the last flip, sees its
        // final shape and queues it at most once.
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        for (const int s : touched)
            scan(s);
    }

    const SampleGrid &m_grid;
    ErrorBound m_bound;
    std::vector<int> m_x, m_y;
    std::vector<std::int64_t> m_z;
    std::vector<int> m_corner, m_twin;
    // Goes up whenever a triangle's corners change; a queue entry counts only while its stamp is
    // equal.
    std::vector<std::uint32_t> m_stamp;
    std::vector<std::pair<int, int>> m_pick;
    std::vector<int> m_touched;
    std::priority_queue<Entry> m_queue;
};

} // namespace

TriangleMesh referenceMesh(const HeightField &field, double maxError)
{
    // With fewer than two samples along a side the starting triangles would have no area, so the
    // mesh is empty.
    if (field.width < 2 || field.height < 2)
        return {};
    const SampleGrid grid(field);
    ErrorBound bound;
    if (!grid.boundFor(maxError, bound))
        throw std::invalid_argument("the reference needs a bound its quantisation can keep");
    return Reference(grid, bound).run(field);
}
