#include "meshAssembly.h"

#include <unordered_map>

namespace adaptive {

namespace {

MeshVertex vertexAt(const HeightField &field, std::uint32_t sample)
{
    const auto width = std::uint32_t(field.width);
    const int column = int(sample % width), row = int(sample / width);
    return {float(column), float(row), field.heightFloat(column, row)};
}

} // namespace

TriangleMesh assembleTiles(const HeightField &field, const std::vector<const TileMesh *> &tiles)
{
    std::size_t vertices = 0, triangles = 0, sides = 0;
    for (const TileMesh *tile : tiles) {
        vertices += tile->samples.size();
        triangles += tile->triangles.size();
        sides += tile->sideVertices;
    }
    TriangleMesh mesh;
    mesh.vertices.reserve(vertices - sides / 2);
    mesh.triangles.reserve(triangles);
    std::unordered_map<std::uint32_t, std::uint32_t> shared;
    shared.reserve(sides);
    std::vector<std::uint32_t> ids;
    for (const TileMesh *tile : tiles) {
        ids.resize(tile->samples.size());
        for (std::size_t v = 0; v < tile->samples.size(); ++v) {
            const std::uint32_t sample = tile->samples[v];
            const auto next = std::uint32_t(mesh.vertices.size());
            if (v < tile->sideVertices) {
                const auto [it, added] = shared.try_emplace(sample, next);
                ids[v] = it->second;
                if (!added)
                    continue;
            } else {
                ids[v] = next;
            }
            mesh.vertices.push_back(vertexAt(field, sample));
        }
        for (const MeshTriangle &t : tile->triangles)
            mesh.triangles.push_back({ids[t.a], ids[t.b], ids[t.c]});
    }
    return mesh;
}

TriangleMesh fullGridMesh(const HeightField &field)
{
    TriangleMesh mesh;
    mesh.vertices.reserve(field.sampleCount());
    for (int r = 0; r < field.height; ++r)
        for (int c = 0; c < field.width; ++c)
            mesh.vertices.push_back({float(c), float(r), field.heightFloat(c, r)});
    const auto w = std::uint32_t(field.width);
    mesh.triangles.reserve(2 * std::size_t(field.width - 1) * std::size_t(field.height - 1));
    for (std::uint32_t r = 0; r + 1 < std::uint32_t(field.height); ++r)
        for (std::uint32_t c = 0; c + 1 < w; ++c) {
            const std::uint32_t tl = r * w + c, tr = tl + 1, bl = tl + w, br = bl + 1;
            mesh.triangles.push_back({tl, tr, bl});
            mesh.triangles.push_back({tr, br, bl});
        }
    return mesh;
}

} // namespace adaptive
