/*
 * Reads mesh files back into a ReadMesh of indexed triangles and measures whether that mesh is a
 * closed, outward solid. STL facets carry bare corner positions, so they pass through a Welder
 * that gives equal positions one index; OBJ and 3MF keep the indices stored in the file.
 * solidFacts then works on indices for its edge counts and on positions for bounds, volume and
 * areas. Its edge counts mean something only when neighbouring facets share indices, which is why
 * STL is welded first.
 */
#include "meshFiles.h"

#include "tests/support/meshFileReader.h"
#include "tests/support/packageClients.h"

#include <Model/COM/NMR_DLLInterfaces.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

namespace {

// Gives each distinct position one index.
class Welder {
public:
    // Holds a reference and appends to the mesh's vertices, so the mesh must outlive the welder
    // and get its vertices from it alone.
    explicit Welder(ReadMesh &mesh) : m_mesh(mesh) {}
    std::uint32_t operator()(const std::array<float, 3> &p)
    {
        // The key is the floats' bits, so only identical positions merge: 0.0 and -0.0 get
        // separate indices. solidFacts compares by value and counts such a pair as a duplicate.
        std::array<std::uint32_t, 3> key;
        std::memcpy(key.data(), p.data(), 12);
        // The candidate index is the vertex count before the push, so it names the vertex about to
        // be added. For a known position try_emplace changes nothing and the earlier index is
        // returned.
        auto [it, added] = m_ids.try_emplace(key, std::uint32_t(m_mesh.vertices.size()));
        if (added)
            m_mesh.vertices.push_back(p);
        return it->second;
    }

private:
    ReadMesh &m_mesh;
    std::map<std::array<std::uint32_t, 3>, std::uint32_t> m_ids;
};

using Edge = std::pair<std::uint32_t, std::uint32_t>;

} // namespace

namespace {

// Braces evaluate left to right, so indices follow corner order and the winding is kept. Two
// facets sharing an edge turn six corners into four vertices.
ReadMesh welded(const std::vector<FileFacet> &facets)
{
    ReadMesh mesh;
    Welder weld(mesh);
    for (const FileFacet &f : facets)
        mesh.triangles.push_back({weld(f.corners[0]), weld(f.corners[1]), weld(f.corners[2])});
    return mesh;
}

} // namespace

ReadMesh readStlBinary(const std::string &bytes) { return welded(readStlBinaryFacets(bytes)); }

ReadMesh readStlAscii(const std::string &text) { return welded(readStlAsciiFacets(text)); }

// No welding here, so vertices repeated in the file stay visible to solidFacts.
ReadMesh readObj(const std::string &text)
{
    FileMesh read = readObjMesh(text);
    ReadMesh mesh;
    mesh.vertices = std::move(read.vertices);
    mesh.triangles = std::move(read.triangles);
    return mesh;
}

ReadMesh readThreeMf(const std::string &path)
{
    using namespace NMR;
    ReadMesh mesh;
    PLib3MFModel *model = nullptr;
    PLib3MFModelReader *reader = nullptr;
    PLib3MFModelResourceIterator *objects = nullptr;
    // Shared by the normal and the failing path; handles not yet obtained are still null and are
    // skipped.
    auto release = [&] {
        for (PLib3MFBase *p : {objects, reader, model})
            if (p)
                lib3mf_release(p);
    };
    try {
        if (lib3mf_createmodel(&model) != LIB3MF_OK ||
            lib3mf_model_queryreader(model, "3mf", &reader) != LIB3MF_OK ||
            lib3mf_reader_readfromfileutf8(reader, path.c_str()) != LIB3MF_OK)
            throw std::runtime_error("lib3mf cannot read " + path);
        DWORD unit = 0;
        lib3mf_model_getunit(model, &unit);
        mesh.unit = int(unit);
        lib3mf_model_getmeshobjects(model, &objects);
        BOOL more = false;
        int count = 0;
        // The iterator has to be advanced before the first object can be fetched.
        while (lib3mf_resourceiterator_movenext(objects, &more) == LIB3MF_OK && more) {
            PLib3MFModelResource *object = nullptr;
            lib3mf_resourceiterator_getcurrent(objects, &object);
            if (++count > 1)
                throw std::runtime_error("more than one mesh object");
            // The counts come first because lib3mf fills buffers that the caller has already
            // sized.
            DWORD vertices = 0, triangles = 0;
            lib3mf_meshobject_getvertexcount(object, &vertices);
            lib3mf_meshobject_gettrianglecount(object, &triangles);
            std::vector<MODELMESHVERTEX> v(vertices);
            std::vector<MODELMESHTRIANGLE> t(triangles);
            lib3mf_meshobject_getvertices(object, v.data(), vertices, nullptr);
            lib3mf_meshobject_gettriangleindices(object, t.data(), triangles, nullptr);
            for (const auto &p : v)
                mesh.vertices.push_back({p.m_fPosition[0], p.m_fPosition[1], p.m_fPosition[2]});
            for (const auto &f : t)
                mesh.triangles.push_back({f.m_nIndices[0], f.m_nIndices[1], f.m_nIndices[2]});
            lib3mf_release(object);
        }
        // A second object has thrown inside the loop, so only a count of zero gets here.
        if (count != 1)
            throw std::runtime_error("no mesh object");
    } catch (...) {
        release();
        throw;
    }
    release();
    // A package that lib3mf reads still fails if packageRefusals returns any text, which goes into
    // the message.
    if (const std::string refusals = packageRefusals(path); !refusals.empty())
        throw std::runtime_error("clients refuse " + path + ":\n" + refusals);
    return mesh;
}

SolidFacts solidFacts(const ReadMesh &mesh)
{
    SolidFacts facts;
    // In a closed solid each undirected edge occurs twice, once in each direction. Facets {0,1,2}
    // and {1,0,3} give 0-1 and 1-0. With the second flipped to {0,1,3}, the undirected count is
    // still two but 0-1 occurs twice, so only the directed count shows the wrong winding.
    std::map<Edge, int> directed, undirected;
    for (const auto &t : mesh.triangles)
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = t[std::size_t(k)], b = t[std::size_t((k + 1) % 3)];
            ++directed[{a, b}];
            ++undirected[{std::min(a, b), std::max(a, b)}];
        }
    for (const auto &[edge, n] : directed)
        facts.directedEdgesNotOnce += n != 1;
    for (const auto &[edge, n] : undirected)
        facts.undirectedEdgesNotTwice += n != 2;

    std::map<std::array<float, 3>, int> seen;
    // Counts the copies beyond the first: a position present three times adds 2.
    for (const auto &p : mesh.vertices)
        facts.duplicateVertices += ++seen[p] > 1;
    facts.low = {INFINITY, INFINITY, INFINITY};
    facts.high = {-INFINITY, -INFINITY, -INFINITY};
    for (const auto &p : mesh.vertices)
        for (std::size_t i = 0; i < 3; ++i) {
            facts.low[i] = std::min(facts.low[i], double(p[i]));
            facts.high[i] = std::max(facts.high[i], double(p[i]));
        }
    // Exact comparison works because the bounds are these same floats widened to double.
    auto on = [&](const std::array<float, 3> &p) {
        return p[0] == facts.low[0] || p[0] == facts.high[0] || p[1] == facts.low[1] ||
               p[1] == facts.high[1];
    };
    std::vector<bool> topVertex(mesh.vertices.size());
    for (const auto &t : mesh.triangles) {
        const auto &p = mesh.vertices[t[0]], &q = mesh.vertices[t[1]], &r = mesh.vertices[t[2]];
        const double u[3] = {double(q[0]) - p[0], double(q[1]) - p[1], double(q[2]) - p[2]};
        const double v[3] = {double(r[0]) - p[0], double(r[1]) - p[1], double(r[2]) - p[2]};
        // The cross product is twice the facet's area in length, and its z part is twice the area
        // seen from above. It is zero in all parts only for a facet without area.
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                             u[0] * v[1] - u[1] * v[0]};
        facts.degenerateFacets += n[0] == 0 && n[1] == 0 && n[2] == 0;
        // Each facet's tetrahedron with the origin.
        facts.volume += (double(p[0]) * (double(q[1]) * r[2] - double(q[2]) * r[1]) +
                         double(p[1]) * (double(q[2]) * r[0] - double(q[0]) * r[2]) +
                         double(p[2]) * (double(q[0]) * r[1] - double(q[1]) * r[0])) /
                        6;
        // Takes upward facets only; vertical walls have zero here and the bottom is negative.
        if (n[2] > 0) {
            const double area = n[2] / 2;
            facts.topArea += area;
            // A prism from the lowest z up to the facet: area 0.5 with corners 1, 2 and 3 above
            // the bottom gives 0.5 * 2 = 1. Over a flat, closed bottom the sum matches volume,
            // which comes from all facets instead.
            facts.prismSum += area * ((double(p[2]) + q[2] + r[2]) / 3 - facts.low[2]);
            ++facts.topFacets;
            for (std::uint32_t id : t)
                topVertex[id] = true;
        }
    }
    // Goes by vertex, not by facet, so a border vertex shared by several top facets counts once.
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i)
        facts.borderVertices += topVertex[i] && on(mesh.vertices[i]);
    return facts;
}
