/*
 * Serves a grid mesh by index range, computing samples and cell triangles on demand. Only the
 * closure, the walls and bottom of a solid, is stored. Grid samples and cell triangles come first
 * in the numbering, closure entries after them. The field and frame are held by reference and must
 * outlive the source.
 */
#include "solid/gridMeshSource.h"

#include "solid/solidBuilder.h"

#include <stdexcept>

GridMeshSource::GridMeshSource(const HeightField &field, const ModelFrame &frame, bool closed)
    : m_field(field), m_frame(frame), m_samples(0), m_cellTriangles(0)
{
    // An open map without cells leaves both counts at 0, so the source is empty, samples included.
    if (field.width < 2 || field.height < 2) {
        if (closed)
            requireSolidSize(field);
        return;
    }
    m_samples = field.sampleCount();
    m_cellTriangles = 2 * std::size_t(field.width - 1) * std::size_t(field.height - 1);
    if (!closed)
        return;
    if (m_samples + loopLength(field.width, field.height) + 1 > 0xffffffffu)
        throw std::runtime_error("the map has more samples than 32-bit indices can count");
    m_closure = gridClosure(field, frame);
    // The ids are collected in loop order, so entry k is the grid sample that closure vertex k
    // repeats.
    forEachLoopSample(field.width, field.height,
                      [&](int c, int r) { m_loopIds.push_back(std::uint32_t(field.index(c, r))); });
}

std::size_t GridMeshSource::vertexCount() const
{
    // The closure's loop vertices are already grid samples and aren't counted twice. With 12
    // samples, a loop of 10 and 21 closure vertices, the total is 12 + 21 - 10 = 23.
    return m_samples +
           (m_closure.vertices.empty() ? 0 : m_closure.vertices.size() - m_loopIds.size());
}

std::size_t GridMeshSource::triangleCount() const
{
    return m_cellTriangles + m_closure.triangles.size();
}

void GridMeshSource::vertices(std::size_t begin, std::size_t end, MeshVertex *out) const
{
    const auto width = std::size_t(m_field.width);
    for (std::size_t i = begin; i < end; ++i) {
        if (i < m_samples) {
            const int c = int(i % width), r = int(i / width);
            *out++ = {m_frame.x(c), m_frame.y(r), m_frame.z(m_field.heightAt(c, r))};
        } else {
            *out++ = m_closure.vertices[m_loopIds.size() + (i - m_samples)];
        }
    }
}

void GridMeshSource::triangles(std::size_t begin, std::size_t end, MeshTriangle *out) const
{
    const auto width = std::uint32_t(m_field.width);
    const std::uint32_t cellsPerRow = width - 1;
    const auto loop = std::uint32_t(m_loopIds.size());
    // Turns a closure index into a mesh index. With 12 samples and a loop of 10, closure vertex 3
    // becomes m_loopIds[3] and vertex 10 becomes 12, the first after the grid.
    auto id = [&](std::uint32_t v) {
        return v < loop ? m_loopIds[v] : std::uint32_t(m_samples) + v - loop;
    };
    for (std::size_t i = begin; i < end; ++i) {
        if (i < m_cellTriangles) {
            const auto cell = std::uint32_t(i / 2);
            // For width 4 and i = 9, the cell is 4, in row 1 and column 1, so tl is 5, tr 6, bl 9
            // and br 10; i is odd, giving the triangle 6, 10, 9.
            const std::uint32_t tl = cell / cellsPerRow * width + cell % cellsPerRow;
            const std::uint32_t tr = tl + 1, bl = tl + width, br = bl + 1;
            *out++ =
                facingUp(i % 2 == 0 ? MeshTriangle{tl, tr, bl} : MeshTriangle{tr, br, bl}, m_frame);
        } else {
            const MeshTriangle &t = m_closure.triangles[i - m_cellTriangles];
            *out++ = {id(t.a), id(t.b), id(t.c)};
        }
    }
}
