// A plain depth map: one height byte per pixel, row-major, rows top to
// bottom. Mesh building and export read this instead of a toolkit bitmap.
#pragma once

#include "tfimage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct DepthMap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> heights; // width * height entries

    bool empty() const { return heights.empty(); }
    std::uint8_t at(int column, int row) const
    {
        return heights[std::size_t(row) * std::size_t(width) + std::size_t(column)];
    }
    const std::uint8_t *row(int r) const
    {
        return heights.data() + std::size_t(r) * std::size_t(width);
    }
};

// The height of a pixel is its red channel, byte 2 of the record pixel.
DepthMap depthMapFromRecord(const TFImage &record);
