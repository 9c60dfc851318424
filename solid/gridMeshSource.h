// The full grid, and a solid's walls and bottom, as a 3MF mesh source:
// the vertices and triangles buildModel gives, in the same order, computed
// a range at a time, so the grid is never held as an indexed mesh.
#pragma once

#include "heightfield/heightField.h"
#include "solid/modelFrame.h"
#include "threemf/threeMfWriter.h"

#include <vector>

class GridMeshSource : public MeshSource {
public:
    GridMeshSource(const HeightField &field, const ModelFrame &frame, bool closed);

    std::size_t vertexCount() const override;
    std::size_t triangleCount() const override;
    void vertices(std::size_t begin, std::size_t end, MeshVertex *out) const override;
    void triangles(std::size_t begin, std::size_t end, MeshTriangle *out) const override;

private:
    const HeightField &m_field;
    const ModelFrame &m_frame;
    std::size_t m_samples, m_cellTriangles;
    TriangleMesh m_closure;               // see gridClosure
    std::vector<std::uint32_t> m_loopIds; // grid ids of the closure's first vertices
};
