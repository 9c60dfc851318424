// Readers of the two formats written independently of the writers: a PLY
// reader driven by the file's own header, and a GLB reader that follows the
// glTF document's accessors, views and strides. Both throw on a malformed
// file and give the vertices, colours and triangles as the file holds them.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct ReadMesh {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 3>> normals;        // GLB only
    std::vector<std::array<std::uint8_t, 4>> colours; // alpha 255 for PLY
    std::vector<std::array<std::uint32_t, 3>> triangles;
    std::vector<std::string> comments; // PLY only
    nlohmann::json document;           // GLB only
};

ReadMesh readPly(const std::string &bytes);
ReadMesh readGlb(const std::string &bytes);
