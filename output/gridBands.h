// The full grid's output cut into bands of whole rows for
// writeSizedBlocks: first the vertex records of the pixel rows, then the
// triangle records of the cell rows, each band about 4 MiB (one row at
// least), as the other writers' blocks, and at most a 64th of the rows, so
// progress moves in small steps.
#pragma once

#include "output/byteSink.h"
#include "output/orderedBlocks.h"
#include "output/progressSteps.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

class GridBands {
public:
    static constexpr std::size_t kBandBytes = 4u << 20;

    struct Band {
        bool vertices; // pixel rows, else cell rows
        int first, last;
    };

    // vertexBytes per pixel, cellBytes per grid cell (both its triangles).
    GridBands(int width, int height, std::size_t vertexBytes, std::size_t cellBytes)
        : m_height(height)
    {
        const std::size_t vertexRow = std::size_t(width) * vertexBytes;
        const std::size_t cellRow = std::size_t(std::max(width - 1, 0)) * cellBytes;
        const std::size_t rows = std::size_t(std::max(height / 64, 1));
        m_vertexRows =
            int(std::clamp<std::size_t>(kBandBytes / std::max<std::size_t>(vertexRow, 1), 1, rows));
        m_cellRows =
            int(std::clamp<std::size_t>(kBandBytes / std::max<std::size_t>(cellRow, 1), 1, rows));
        m_vertexBands = std::size_t((height + m_vertexRows - 1) / m_vertexRows);
        m_cellBands =
            cellRow > 0 && height > 1 ? std::size_t((height - 1 + m_cellRows - 1) / m_cellRows) : 0;
        m_capacity =
            std::max(std::size_t(m_vertexRows) * vertexRow, std::size_t(m_cellRows) * cellRow);
    }

    std::size_t count() const { return m_vertexBands + m_cellBands; }
    // The bytes of the largest band.
    std::size_t capacity() const { return m_capacity; }
    Band band(std::size_t i) const
    {
        if (i < m_vertexBands) {
            const int first = int(i) * m_vertexRows;
            return {true, first, std::min(m_height, first + m_vertexRows)};
        }
        const int first = int(i - m_vertexBands) * m_cellRows;
        return {false, first, std::min(m_height - 1, first + m_cellRows)};
    }

private:
    int m_height;
    int m_vertexRows = 1, m_cellRows = 1;
    std::size_t m_vertexBands = 0, m_cellBands = 0;
    std::size_t m_capacity = 0;
};

// Puts both triangles of each cell of cell rows first .. last - 1 of a grid
// width pixels wide, (top left, top right, bottom left) then (top right,
// bottom right, bottom left), with put(p, a, b, c), which writes one record
// at p and returns its end; returns the bytes put at out.
template <class Put>
std::size_t putCellTriangles(int width, int first, int last, char *out, const Put &put)
{
    char *p = out;
    for (int r = first; r < last; ++r) {
        const std::uint32_t rowStart = std::uint32_t(r) * std::uint32_t(width);
        for (std::uint32_t tl = rowStart; tl + 1 < rowStart + std::uint32_t(width); ++tl) {
            const std::uint32_t tr = tl + 1, bl = tl + std::uint32_t(width), br = bl + 1;
            p = put(put(p, tl, tr, bl), tr, br, bl);
        }
    }
    return std::size_t(p - out);
}

// Writes every band of the grid to sink in order through writeSizedBlocks:
// vertices(first, last, out) for the pixel rows, put for both triangles of
// each cell (see putCellTriangles); progress once a band.
template <class Vertices, class Put>
void writeGridBands(const GridBands &bands, int width, ByteSink &sink,
                    const std::function<void(double)> &progress, const Vertices &vertices,
                    const Put &put, int threads = 0)
{
    ProgressSteps steps(progress, bands.count());
    writeSizedBlocks(
        bands.count(), bands.capacity(), sink,
        [&](std::size_t i, char *out) {
            const GridBands::Band band = bands.band(i);
            return band.vertices ? vertices(band.first, band.last, out)
                                 : putCellTriangles(width, band.first, band.last, out, put);
        },
        [&] { steps.step(); }, threads);
}
