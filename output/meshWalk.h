// What the indexed-mesh writers share: the check that a mesh is whole
// (meshIndices.h), progress over its elements, and the walk over its facets with normals.
#pragma once

#include "output/byteSink.h"
#include "output/facetNormal.h"
#include "output/orderedBlocks.h"
#include "trimesh/meshIndices.h"
#include "trimesh/triangleMesh.h"

#include <cstddef>
#include <functional>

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

// The unit normal of a facet from its float corners, as the grid writers
// compute theirs: a triangle without area gives 0 0 0.
inline Normal meshFacetNormal(const MeshVertex &p1, const MeshVertex &p2, const MeshVertex &p3)
{
    const double a[3] = {p1.x, p1.y, p1.z}, b[3] = {p2.x, p2.y, p2.z}, c[3] = {p3.x, p3.y, p3.z};
    return facetNormal(a, b, c);
}

// Hands every facet's text to sink in order: facet(out, p1, p2, p3, normal)
// appends it to out, on worker threads in blocks of perBlock facets (see
// orderedBlocks.h), with progress over the facets on the calling thread.
// The indices must have been checked.
template <class Facet>
void writeMeshFacets(const TriangleMesh &mesh, ByteSink &sink,
                     const std::function<void(double)> &report, std::size_t perBlock,
                     const Facet &facet)
{
    MeshProgress progress(report, mesh.triangles.size());
    const MeshVertex *vertices = mesh.vertices.data();
    writeBlocksInOrder(
        mesh.triangles.size(), sink,
        [&](std::size_t begin, std::size_t end, BlockBuffer &out) {
            for (std::size_t i = begin; i < end; ++i) {
                const MeshTriangle &t = mesh.triangles[i];
                const MeshVertex &p1 = vertices[t.a], &p2 = vertices[t.b], &p3 = vertices[t.c];
                facet(out, p1, p2, p3, meshFacetNormal(p1, p2, p3));
            }
        },
        [&](std::size_t items) { progress.advance(items); }, 0, perBlock);
}
