// Greedy insertion with Delaunay flips inside one tile whose sides are
// fixed: start from the tile's corners and side vertices, then insert the
// worst sample of the worst triangle until every inside sample holds the
// bound. Flat arrays reused from tile to tile by the thread that owns it.
#pragma once

#include "adaptive/borderSimplifier.h"
#include "adaptive/errorQueue.h"
#include "adaptive/exactPredicate.h"
#include "adaptive/sampleGrid.h"
#include "adaptive/triangleScan.h"
#include "trimesh/triangleMesh.h"

#include <cstdint>
#include <vector>

namespace adaptive {

// A tile's rectangle in sample coordinates, x0 < x1 and y0 < y1.
struct TileRect {
    int x0, y0, x1, y1;
};

// The vertices each side keeps between the tile's corners, in the order the
// hull walks them: top left to right, right top to bottom, bottom right to
// left, left bottom to top.
struct TileSides {
    std::vector<BorderPoint> top, right, bottom, left;
};

// One tile's triangles over its own vertex list, kept in 16-bit indices
// when the tile has few enough vertices (always for a base tile), which
// halves the memory that waits for assembly; for the same reason a tile
// under 256 samples each way (a base tile always) keeps its vertices as
// 16-bit offsets from its top-left corner.
struct TileMesh {
    std::vector<std::uint32_t> samples;  // per vertex, the sample index in the map, or
    std::vector<std::uint16_t> offsets;  // per vertex, row << 8 | column from the corner
    std::vector<std::uint16_t> compact;  // three indices a triangle, or
    std::vector<MeshTriangle> triangles; // these when the tile has over 65,536 vertices
    std::uint32_t sideVertices = 0;      // vertices [0, sideVertices) lie on the tile's sides
    std::uint32_t corner = 0,
                  mapWidth = 0; // for offsets: the corner's sample index, the map's width

    std::size_t vertexCount() const { return samples.empty() ? offsets.size() : samples.size(); }
    std::uint32_t sample(std::size_t v) const
    {
        if (!samples.empty())
            return samples[v];
        const std::uint32_t offset = offsets[v];
        return corner + (offset >> 8) * mapWidth + (offset & 255);
    }
    std::size_t triangleCount() const
    {
        return triangles.empty() ? compact.size() / 3 : triangles.size();
    }
    MeshTriangle triangle(std::size_t t) const
    {
        if (!triangles.empty())
            return triangles[t];
        return {compact[3 * t], compact[3 * t + 1], compact[3 * t + 2]};
    }
};

class TileTriangulator {
public:
    void mesh(const SampleGrid &grid, const ErrorBound &bound, TileRect rect,
              const TileSides &sides, TileMesh &out);

private:
    using Vertex = ScanVertex; // handed to the scan as it is
    struct Triangle {
        int v[3]; // counter-clockwise
        int n[3]; // the twin of edge v[i] -> v[i + 1] (4 * triangle + slot), -1 on the hull
    };

    int addVertex(int x, int y);
    int newTriangle();
    void setTriangle(int t, int a, int b, int c, int na, int nb, int nc);
    void splitHullEdge(int t, int i, int p);
    void splitInside(int t, int p);
    void splitEdge(int t, int i, int p);
    void legalise(int p);
    void rescanChanged();
    void insertSample(int t, int x, int y);

    const SampleGrid *m_grid = nullptr;
    ErrorBound m_bound;
    TileRect m_rect{};
    std::vector<Vertex> m_vertices;
    std::vector<Triangle> m_triangles;
    // Per triangle, side by side so a new one is a single push.
    struct State {
        std::uint32_t stamp; // bumped on each change
        std::uint32_t seen;  // the insertion that last changed it
        int candidateX, candidateY;
    };
    std::vector<State> m_state;
    std::vector<int> m_hullOwner; // per vertex, the triangle whose hull edge starts there
    std::vector<int> m_changed;   // triangles changed by the current insertion
    std::vector<int> m_pending;   // edge ids facing the new vertex, to legalise
    std::uint32_t m_insertion = 0;
    ErrorQueue m_queue;
};

} // namespace adaptive
