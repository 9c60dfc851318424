/*
 * Meshes a tile's rectangles one at a time and welds them into one TileMesh, sharing a vertex
 * wherever two rectangles use the same sample. Vertices pass through three numberings: the part's
 * own, joined ids in order of first sight, and output ids with side vertices in front. The member
 * vectors are scratch refilled on each call, so one object serves one thread at a time.
 */
#include "adaptive/holeTileMesher.h"

#include <algorithm>

namespace adaptive {

void HoleTileMesher::mesh(const SampleGrid &samples, const ErrorBound &bound,
                          const SideMarks &marks, TileRect tile,
                          const std::vector<TileRect> &rectangles, TileTriangulator &triangulator,
                          TileSides &sides, std::vector<std::pair<int, int>> &work, TileMesh &out)
{
    // A base tile is at most 65 samples each way, so offsets fit 8 bits a
    // coordinate and its vertices 16-bit indices.
    const int columns = tile.x1 - tile.x0 + 1, rows = tile.y1 - tile.y0 + 1;
    m_slot.assign(std::size_t(columns) * std::size_t(rows), 0);
    m_joined.clear();
    m_corners.clear();
    const auto width = std::uint32_t(samples.width());
    for (const TileRect &r : rectangles) {
        markedSides(samples, bound, marks, r, sides, work);
        triangulator.mesh(samples, bound, r, sides, m_part);
        const std::size_t n = m_part.vertexCount();
        m_ids.resize(n);
        for (std::size_t v = 0; v < n; ++v) {
            const std::uint32_t sample = m_part.sample(v);
            const int x = int(sample % width) - tile.x0, y = int(sample / width) - tile.y0;
            // The slot holds id + 1 so that 0 can mean not seen yet. A sample met again in a later
            // rectangle gets its first id back, which joins the two parts there.
            std::uint32_t &slot = m_slot[std::size_t(y) * std::size_t(columns) + std::size_t(x)];
            if (slot == 0) {
                // Row in the high byte, column in the low: x = 3, y = 2 packs to 515, and onSide
                // gets back 515 & 255 = 3 and 515 >> 8 = 2.
                m_joined.push_back(std::uint16_t(y << 8 | x));
                slot = std::uint32_t(m_joined.size());
            }
            m_ids[v] = slot - 1;
        }
        for (std::size_t t = 0; t < m_part.triangleCount(); ++t) {
            const MeshTriangle local = m_part.triangle(t);
            m_corners.insert(m_corners.end(), {m_ids[local.a], m_ids[local.b], m_ids[local.c]});
        }
    }

    // The tile's side vertices first, each group in the order it was met.
    auto onSide = [&](std::uint16_t offset) {
        const int x = offset & 255, y = offset >> 8;
        return x == 0 || y == 0 || x == columns - 1 || y == rows - 1;
    };
    m_order.assign(m_joined.size(), 0);
    out.offsets.clear();
    out.samples.clear();
    std::uint32_t side = 0;
    // Pass 0 numbers the side vertices, pass 1 the rest. Both must finish before corners are
    // translated, since a triangle may mix the two.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t v = 0; v < m_joined.size(); ++v)
            if (onSide(m_joined[v]) == (pass == 0)) {
                m_order[v] = std::uint32_t(out.offsets.size());
                out.offsets.push_back(m_joined[v]);
                side += pass == 0;
            }
    out.sideVertices = side;
    out.corner = std::uint32_t(std::size_t(tile.y0) * width + std::size_t(tile.x0));
    out.mapWidth = width;
    out.triangles.clear();
    out.compact.resize(m_corners.size());
    for (std::size_t k = 0; k < m_corners.size(); ++k)
        out.compact[k] = std::uint16_t(m_order[m_corners[k]]);
}

} // namespace adaptive
