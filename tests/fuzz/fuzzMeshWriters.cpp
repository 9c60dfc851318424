// Random small meshes, any float bits and any indices, through the three
// indexed-mesh writers into memory. A bad index must be refused before a
// byte is written; otherwise every finite coordinate must read back as the
// same float from text without an exponent, and the counts must hold.
#include "obj/meshObjWriter.h"
#include "stl/meshStlAsciiWriter.h"
#include "stl/meshStlBinaryWriter.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// A coordinate's text: finite values read back exactly, in positional form.
void checkNumber(const std::string &token, float value)
{
    if (!std::isfinite(value))
        return;
    check(token.find_first_of("eE") == std::string::npos);
    check(token != "-0");
    check(std::strtof(token.c_str(), nullptr) == value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t vertices = std::min<std::size_t>(data[0] % 33, (size - 1) / 12);
    TriangleMesh mesh;
    mesh.vertices.resize(vertices);
    if (vertices > 0)
        std::memcpy(mesh.vertices.data(), data + 1, 12 * vertices);
    bool valid = true;
    for (std::size_t at = 1 + 12 * vertices; at + 3 <= size; at += 3) {
        const MeshTriangle t{data[at] % 40u, data[at + 1] % 40u, data[at + 2] % 40u};
        valid = valid && t.a < vertices && t.b < vertices && t.c < vertices;
        mesh.triangles.push_back(t);
    }

    StringSink obj, ascii, binary;
    try {
        writeMeshObj(mesh, obj);
        writeMeshStlAscii(mesh, "fuzz", ascii);
        writeMeshStlBinary(mesh, binary);
        check(valid);
    } catch (const std::invalid_argument &) {
        check(!valid && obj.bytes.empty() && ascii.bytes.empty() && binary.bytes.empty());
        return 0;
    }

    std::istringstream lines(obj.bytes);
    std::string line;
    std::size_t vertexLines = 0, faceLines = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string kind, x, y, z;
        fields >> kind >> x >> y >> z;
        if (kind == "v") {
            const MeshVertex &v = mesh.vertices[vertexLines++];
            checkNumber(x, v.x), checkNumber(y, v.y), checkNumber(z, v.z);
        } else {
            check(kind == "f");
            ++faceLines;
        }
    }
    check(vertexLines == mesh.vertices.size() && faceLines == mesh.triangles.size());

    std::size_t facets = 0;
    for (std::size_t at = ascii.bytes.find("endfacet"); at != std::string::npos;
         at = ascii.bytes.find("endfacet", at + 1))
        ++facets;
    check(facets == mesh.triangles.size());
    check(binary.bytes.size() == 84 + 50 * mesh.triangles.size());
    return 0;
}
