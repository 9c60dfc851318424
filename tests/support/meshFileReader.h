// Readers of written mesh files for the tests, independent of the writers:
// they take the bytes as a file holds them and throw std::runtime_error
// where the file breaks its format. Corners read as the floats the text
// names, so a writer's shortest float text reads back exactly.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using FilePoint = std::array<float, 3>;

struct FileFacet {
    FilePoint normal;
    std::array<FilePoint, 3> corners;
};

// The facets of a binary STL; its size must match the count in its header.
std::vector<FileFacet> readStlBinaryFacets(const std::string &bytes);
// The facets of an ASCII STL: "solid NAME", then facet normal / outer loop /
// three vertex lines / endloop / endfacet, then "endsolid NAME".
std::vector<FileFacet> readStlAsciiFacets(const std::string &text);

// A mesh as a file holds it; what a format does not carry stays empty.
struct ReadMesh {
    std::vector<FilePoint> vertices;
    std::vector<std::array<std::uint32_t, 3>> triangles; // from 0
    std::vector<FilePoint> normals;                      // GLB only
    std::vector<std::array<std::uint8_t, 4>> colours;    // PLY (alpha 255) and GLB
    std::vector<std::string> comments;                   // PLY only
    nlohmann::json document;                             // GLB only
    int unit = -1;                                       // lib3mf's unit code, 3MF only
    // 3MF only: each <metadata> entry, named as lib3mf gives it (a namespace's
    // URI before the name when it has one).
    std::map<std::string, std::string> metadata;
};

// STL corners welded by their exact float bits.
ReadMesh readStlBinary(const std::string &bytes);
ReadMesh readStlAscii(const std::string &text);
// The "v" and "f" lines of an OBJ; a face naming a vertex not yet read is
// refused.
ReadMesh readObj(const std::string &text);
// Binary little-endian PLY, driven by the file's own header.
ReadMesh readPly(const std::string &bytes);
// GLB, following the glTF document's accessors, views and strides.
ReadMesh readGlb(const std::string &bytes);
// 3MF through lib3mf's reader; throws also when any client of
// packageClients.h refuses the package.
ReadMesh readThreeMf(const std::string &path);
