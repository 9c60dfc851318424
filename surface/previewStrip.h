// A coarse strip over every k-th row and column of a grid (the last row and
// column always included), drawn while the camera is being dragged so a
// big mesh stays fluid to orbit on a slow renderer.
#pragma once

#include <cstdint>
#include <vector>

// Indices into the full grid's point table; empty when the full strip has
// at most maxVertices vertices and needs no stand-in.
std::vector<std::uint32_t> buildPreviewStrip(int width, int height, std::int64_t maxVertices);
