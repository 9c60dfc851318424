// One base tile with holes: its valid-cell rectangles meshed one by one and
// joined into a single tile mesh over the tile, vertices on the tile's
// sides first as the assembly expects. A tile with no valid cell gives an
// empty mesh.
#pragma once

#include "adaptive/sideMarks.h"
#include "adaptive/tileTriangulator.h"

#include <cstdint>
#include <vector>

namespace adaptive {

class HoleTileMesher {
public:
    void mesh(const SampleGrid &samples, const ErrorBound &bound, const SideMarks &marks,
              TileRect tile, const std::vector<TileRect> &rectangles,
              TileTriangulator &triangulator, TileSides &sides,
              std::vector<std::pair<int, int>> &work, TileMesh &out);

private:
    TileMesh m_part;
    std::vector<std::uint32_t> m_ids;     // the part's vertices -> joined ids
    std::vector<std::uint32_t> m_slot;    // per tile sample, its joined vertex + 1, or 0
    std::vector<std::uint16_t> m_joined;  // joined vertices as offsets from the tile's corner
    std::vector<std::uint32_t> m_corners; // three joined ids a triangle
    std::vector<std::uint32_t> m_order;   // joined id -> output id
};

} // namespace adaptive
