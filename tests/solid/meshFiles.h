// Reads written model files back without the code that wrote them: binary
// and ASCII STL and OBJ by the tests' readers (meshFileReader.h), 3MF
// through lib3mf's reader and the outside clients (packageClients.h).
// STL corners are welded by their exact float bits.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ReadMesh {
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<std::uint32_t, 3>> triangles;
    int unit = -1; // lib3mf's unit code for a 3MF file
};

ReadMesh readStlBinary(const std::string &bytes);
ReadMesh readStlAscii(const std::string &text);
ReadMesh readObj(const std::string &text);
// Throws std::runtime_error when lib3mf cannot read the file, or when any
// client of packageClients.h refuses it.
ReadMesh readThreeMf(const std::string &path);

// What a closed solid must satisfy, found in the mesh itself.
struct SolidFacts {
    std::size_t undirectedEdgesNotTwice = 0;
    std::size_t directedEdgesNotOnce = 0;
    std::size_t degenerateFacets = 0;
    std::size_t duplicateVertices = 0;
    double volume = 0;   // by the divergence theorem
    double prismSum = 0; // top facets' prisms down to the lowest z
    double topArea = 0;  // the top facets' area seen from +z
    std::size_t topFacets = 0;
    std::size_t borderVertices = 0; // top vertices on the bounding box's sides
    std::array<double, 3> low{}, high{};
};
SolidFacts solidFacts(const ReadMesh &mesh);
