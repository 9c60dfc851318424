// What the indexed-mesh writers share: the check that a mesh is whole, and
// a walk over its elements in blocks with progress after each block.
#pragma once

#include "facetNormal.h"
#include "triangleMesh.h"

#include <cstddef>
#include <functional>

// Throws std::invalid_argument when a triangle names a vertex the mesh
// does not have, before a writer reads past its vertices.
void checkMeshIndices(const TriangleMesh &mesh);

// Progress over a whole export of total elements, reported as a fraction.
class MeshProgress {
public:
    MeshProgress(const std::function<void(double)> &report, std::size_t total)
        : m_report(report), m_total(total)
    {}
    void advance(std::size_t count)
    {
        m_done += count;
        if (m_report && m_total > 0)
            m_report(double(m_done) / double(m_total));
    }

private:
    const std::function<void(double)> &m_report;
    std::size_t m_total;
    std::size_t m_done = 0;
};

// Calls each(i) for every i below count, in order, and advances progress
// after each block: often enough for a bar, rare enough to cost nothing.
template <class Each>
void walkInBlocks(std::size_t count, MeshProgress &progress, Each &&each)
{
    constexpr std::size_t kBlock = 1u << 14;
    for (std::size_t start = 0; start < count; start += kBlock) {
        const std::size_t end = count - start < kBlock ? count : start + kBlock;
        for (std::size_t i = start; i < end; ++i)
            each(i);
        progress.advance(end - start);
    }
}

// The unit normal of a facet from its float corners, as the grid writers
// compute theirs: a triangle without area gives 0 0 0.
inline Normal meshFacetNormal(const MeshVertex &p1, const MeshVertex &p2, const MeshVertex &p3)
{
    const double a[3] = {p1.x, p1.y, p1.z}, b[3] = {p2.x, p2.y, p2.z}, c[3] = {p3.x, p3.y, p3.z};
    return facetNormal(a, b, c);
}

// Calls facet(p1, p2, p3, normal) for every triangle in order, with progress
// over the triangles. The indices must have been checked.
template <class Facet>
void walkMeshFacets(const TriangleMesh &mesh, const std::function<void(double)> &report,
                    Facet &&facet)
{
    MeshProgress progress(report, mesh.triangles.size());
    const MeshVertex *vertices = mesh.vertices.data();
    walkInBlocks(mesh.triangles.size(), progress, [&](std::size_t i) {
        const MeshTriangle &t = mesh.triangles[i];
        const MeshVertex &p1 = vertices[t.a], &p2 = vertices[t.b], &p3 = vertices[t.c];
        facet(p1, p2, p3, meshFacetNormal(p1, p2, p3));
    });
}
