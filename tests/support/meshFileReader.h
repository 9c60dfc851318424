// Readers of written OBJ and STL files for the tests, independent of the
// writers: they take the bytes as a file holds them and throw
// std::runtime_error where the file breaks its format. Corners read as the
// floats the text names, so a writer's shortest float text reads back
// exactly.
#pragma once

#include <array>
#include <cstdint>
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

struct FileMesh {
    std::vector<FilePoint> vertices;
    std::vector<std::array<std::uint32_t, 3>> triangles; // from 0
};

// The "v" and "f" lines of an OBJ; a face naming a vertex not yet read is
// refused.
FileMesh readObjMesh(const std::string &text);
