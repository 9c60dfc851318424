// The frame of a GLB file for one mesh: the JSON document, sized from the
// counts alone, so the binary chunk can stream after it.
//
// The binary chunk holds two views: every vertex as one 28-byte record
// (float position, float unit normal, RGBA bytes), then the indices as
// uint32, three per triangle. A mesh without triangles is written as a
// primitive of points, its vertices kept.
#pragma once

#include "geotag/geoTags.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::size_t kGlbVertexRecord = 28;

struct GlbContent {
    std::uint64_t vertices = 0;
    std::uint64_t triangles = 0;
    float min[3] = {0, 0, 0}; // bounds of the positions as written, glTF axes
    float max[3] = {0, 0, 0};
    std::string name; // the mesh's name, e.g. the source file's
    // The map's georeference, as the asset's extras ({"georeference": {...}});
    // none leaves the asset as it was.
    std::vector<GeoTag> geoTags{};
};

// The bytes of the binary chunk: the vertex records and the indices.
std::uint64_t glbBinaryLength(const GlbContent &content);
// Everything before the binary chunk's data: the 12-byte file header, the
// JSON chunk padded with spaces, and the binary chunk's 8-byte header.
// Throws std::runtime_error when the file would pass the 4 GiB a GLB can
// count, or a mesh without any vertex.
std::string glbPrologue(const GlbContent &content);
