/*
 * Builds a triangle mesh from the cells whose four corners all have a height. One pass over the
 * cells marks the samples they touch, and a second numbers those samples, so neighbouring cells
 * share vertices. The surface then looks up its triangle corners by those ids.
 */
#include "holes/validCells.h"

#include <stdexcept>

std::vector<std::uint32_t> cellCornerIds(const HeightField &map)
{
    std::vector<std::uint32_t> ids(map.sampleCount(), kNoVertex);
    if (map.width < 2 || map.height < 2)
        return ids;
    std::vector<std::uint8_t> used(map.sampleCount(), 0);
    for (int r = 0; r + 1 < map.height; ++r)
        for (int c = 0; c + 1 < map.width; ++c)
            if (map.cellValid(c, r)) {
                used[map.index(c, r)] = used[map.index(c + 1, r)] = 1;
                used[map.index(c, r + 1)] = used[map.index(c + 1, r + 1)] = 1;
            }
    // On a map of 3 x 2 samples with only the left cell valid, samples 0, 1, 3 and 4 get ids 0 to
    // 3, while 2 and 5 keep kNoVertex.
    std::uint64_t next = 0;
    for (std::size_t i = 0; i < used.size(); ++i)
        if (used[i]) {
            // kNoVertex marks an unused sample, so the largest id given out is one below it. The
            // counter is 64-bit and cannot wrap before this test.
            if (next >= kNoVertex)
                throw std::runtime_error("the map has more samples than 32-bit indices can count");
            ids[i] = std::uint32_t(next++);
        }
    return ids;
}

std::size_t validCellCount(const HeightField &map)
{
    std::size_t cells = 0;
    for (int r = 0; r + 1 < map.height; ++r)
        for (int c = 0; c + 1 < map.width; ++c)
            cells += map.cellValid(c, r) ? 1 : 0;
    return cells;
}

TriangleMesh validCellSurface(const HeightField &map)
{
    const std::vector<std::uint32_t> ids = cellCornerIds(map);
    TriangleMesh mesh;
    // The vertices must be pushed in the order cellCornerIds numbered them, since an id is the
    // vertex's place in this list.
    for (int r = 0; r < map.height; ++r)
        for (int c = 0; c < map.width; ++c)
            if (ids[map.index(c, r)] != kNoVertex)
                mesh.vertices.push_back({float(c), float(r), map.heightFloat(c, r)});
    if (mesh.vertices.empty())
        throw std::invalid_argument(
            "no cell of the map has a height at all four corners, so it has no surface");
    for (int r = 0; r + 1 < map.height; ++r)
        for (int c = 0; c + 1 < map.width; ++c)
            if (map.cellValid(c, r)) {
                const std::uint32_t tl = ids[map.index(c, r)], tr = ids[map.index(c + 1, r)];
                const std::uint32_t bl = ids[map.index(c, r + 1)],
                                    br = ids[map.index(c + 1, r + 1)];
                mesh.triangles.push_back({tl, tr, bl});
                mesh.triangles.push_back({tr, br, bl});
            }
    return mesh;
}
