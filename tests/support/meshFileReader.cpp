/*
 * Turns the bytes of STL and OBJ files into a ReadMesh and throws std::runtime_error at the first
 * thing it does not accept. The two STL readers first produce facets that each own their three
 * corners; welded then replaces the corners by indices into one vertex list. readObj fills the
 * mesh directly, in file order and without welding, since its faces already hold indices.
 * Coordinates in text pass through number, by way of point, so both text formats refuse the same
 * malformed values.
 */
#include "tests/support/meshFileReader.h"

#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

// Takes a whole token before converting it, so trailing rubbish is noticed: for "1.5x" stof uses 3
// characters of 4, and the token is refused.
float number(std::istream &in, const char *what)
{
    std::string token;
    if (!(in >> token))
        throw std::runtime_error(std::string("missing ") + what);
    std::size_t used = 0;
    float value = 0;
    try {
        value = std::stof(token, &used);
    } catch (const std::exception &) {
        // A token that was read has at least one character, so 0 never equals its size; the check
        // below thus also covers text that is no number and values outside float's range.
        used = 0;
    }
    if (used != token.size())
        throw std::runtime_error(std::string("bad ") + what + ": " + token);
    return value;
}

FilePoint point(std::istream &in, const char *what)
{
    // The declarators run in order and the braces below evaluate left to right, so x, y and z are
    // taken in file order. Arguments of a function call would have no such fixed order.
    const float x = number(in, what), y = number(in, what);
    return {x, y, number(in, what)};
}

void expectWord(std::istream &in, const char *word)
{
    std::string token;
    if (!(in >> token) || token != word)
        throw std::runtime_error(std::string("ASCII STL: expected ") + word + ", read \"" + token +
                                 "\"");
}

// Gives each distinct position one index.
class Welder {
public:
    explicit Welder(ReadMesh &mesh) : m_mesh(mesh) {}
    std::uint32_t operator()(const FilePoint &p)
    {
        // The raw bits serve as map key because they order every value, NaN included, and keep 0.0
        // and -0.0 as two positions.
        std::array<std::uint32_t, 3> key;
        std::memcpy(key.data(), p.data(), 12);
        // The offered index is the one the vertex will get if it is appended. For a known key
        // try_emplace keeps the earlier index and the list does not grow.
        auto [it, added] = m_ids.try_emplace(key, std::uint32_t(m_mesh.vertices.size()));
        if (added)
            m_mesh.vertices.push_back(p);
        return it->second;
    }

private:
    // Held by reference, so the mesh must outlive the Welder.
    ReadMesh &m_mesh;
    std::map<std::array<std::uint32_t, 3>, std::uint32_t> m_ids;
};

ReadMesh welded(const std::vector<FileFacet> &facets)
{
    ReadMesh mesh;
    Welder weld(mesh);
    // Corners are welded left to right, so new vertices are numbered as they first appear: two
    // facets sharing an edge may give 0, 1, 2 and 2, 1, 3, with four vertices instead of six.
    for (const FileFacet &f : facets)
        mesh.triangles.push_back({weld(f.corners[0]), weld(f.corners[1]), weld(f.corners[2])});
    return mesh;
}

} // namespace

std::vector<FileFacet> readStlBinaryFacets(const std::string &bytes)
{
    if (bytes.size() < 84)
        throw std::runtime_error("binary STL shorter than its header");
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    // A record is 50 bytes: four points of 12 and 2 bytes that are skipped, so one facet makes a
    // file of 134. Checking this before the allocation keeps a wrong count from reserving memory
    // or reading past the end.
    if (bytes.size() != 84 + 50 * std::size_t(count))
        throw std::runtime_error("binary STL size does not match its count");
    std::vector<FileFacet> facets(count);
    for (std::size_t i = 0; i < count; ++i) {
        const char *record = bytes.data() + 84 + 50 * i;
        std::memcpy(facets[i].normal.data(), record, 12);
        for (std::size_t k = 0; k < 3; ++k)
            std::memcpy(facets[i].corners[k].data(), record + 12 + 12 * k, 12);
    }
    return facets;
}

std::vector<FileFacet> readStlAsciiFacets(const std::string &text)
{
    std::istringstream in(text);
    expectWord(in, "solid");
    std::string line;
    // Drops the rest of the line, because a name may be missing or have several words.
    std::getline(in, line); // the name
    std::vector<FileFacet> facets;
    std::string word;
    while (in >> word && word == "facet") {
        FileFacet facet;
        expectWord(in, "normal");
        facet.normal = point(in, "normal");
        expectWord(in, "outer");
        expectWord(in, "loop");
        for (FilePoint &corner : facet.corners) {
            expectWord(in, "vertex");
            corner = point(in, "vertex");
        }
        expectWord(in, "endloop");
        expectWord(in, "endfacet");
        facets.push_back(facet);
    }
    // A text that stops between facets also ends the loop, and is refused here because its last
    // word is not endsolid.
    if (word != "endsolid")
        throw std::runtime_error("ASCII STL: expected facet or endsolid, read \"" + word + "\"");
    return facets;
}

ReadMesh readStlBinary(const std::string &bytes) { return welded(readStlBinaryFacets(bytes)); }

ReadMesh readStlAscii(const std::string &text) { return welded(readStlAsciiFacets(text)); }

ReadMesh readObj(const std::string &text)
{
    ReadMesh mesh;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "v") {
            mesh.vertices.push_back(point(fields, "OBJ vertex"));
        } else if (kind == "f") {
            std::array<std::uint32_t, 3> t{};
            for (std::uint32_t &corner : t) {
                std::uint64_t index = 0;
                // File indices start at 1 and may name vertices read so far: after three vertices
                // 1 to 3 pass and are stored as 0 to 2. An index of -1 wraps to a huge unsigned
                // number and fails the upper bound.
                if (!(fields >> index) || index < 1 || index > mesh.vertices.size())
                    throw std::runtime_error("OBJ face with a bad index: " + line);
                corner = std::uint32_t(index - 1);
            }
            mesh.triangles.push_back(t);
        } else if (!kind.empty() && kind[0] != '#') {
            throw std::runtime_error("OBJ line of an unknown kind: " + line);
        }
    }
    return mesh;
}
