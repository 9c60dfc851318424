// What a closed solid must satisfy, found in a mesh read back from its file
// (meshFileReader.h), not from the code that made it.
#pragma once

#include "tests/support/meshFileReader.h"

#include <array>
#include <cstddef>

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
