/*
 * Reads a 3MF file through lib3mf's C interface into a ReadMesh, then has the installed client
 * programs open the same file. The unit, the metadata and exactly one mesh object are copied out
 * of the model, so the result does not depend on lib3mf's handles. Those handles are released on
 * success and on failure alike, before the clients run.
 */
#include "tests/support/meshFileReader.h"
#include "tests/support/packageClients.h"

#include <Model/COM/NMR_DLLInterfaces.h>

#include <stdexcept>
#include <vector>

namespace {

// A string lib3mf hands out through a buffer it first sizes.
template <class Get>
std::string utf8Text(Get get)
{
    // The first call has no buffer and reports the room needed; the second fills a buffer of that
    // size.
    ULONG needed = 0;
    if (get(nullptr, 0, &needed) != LIB3MF_OK)
        throw std::runtime_error("lib3mf cannot read a metadata entry");
    // One element more than reported leaves room for a terminator, whether or not needed counts
    // it.
    std::vector<char> text(needed + 1);
    get(text.data(), ULONG(text.size()), &needed);
    return std::string(text.data());
}

} // namespace

ReadMesh readThreeMf(const std::string &path)
{
    using namespace NMR;
    ReadMesh mesh;
    PLib3MFModel *model = nullptr;
    PLib3MFModelReader *reader = nullptr;
    PLib3MFModelResourceIterator *objects = nullptr;
    // Captures by reference and so sees the handles as they are when called. Those still null
    // after an early failure are skipped, and the model goes last, after the objects obtained from
    // it.
    auto release = [&] {
        for (PLib3MFBase *p : {objects, reader, model})
            if (p)
                lib3mf_release(p);
    };
    try {
        // The chain stops at the first failure, so no later call is given a model or reader that
        // was not made.
        if (lib3mf_createmodel(&model) != LIB3MF_OK ||
            lib3mf_model_queryreader(model, "3mf", &reader) != LIB3MF_OK ||
            lib3mf_reader_readfromfileutf8(reader, path.c_str()) != LIB3MF_OK)
            throw std::runtime_error("lib3mf cannot read " + path);
        DWORD unit = 0;
        lib3mf_model_getunit(model, &unit);
        mesh.unit = int(unit);
        DWORD entries = 0;
        lib3mf_model_getmetadatacount(model, &entries);
        for (DWORD i = 0; i < entries; ++i) {
            const std::string key = utf8Text([&](char *text, ULONG room, ULONG *needed) {
                return lib3mf_model_getmetadatakeyutf8(model, i, text, room, needed);
            });
            // Entries with the same key share one place in the map, and the last one read stays.
            mesh.metadata[key] = utf8Text([&](char *text, ULONG room, ULONG *needed) {
                return lib3mf_model_getmetadatavalueutf8(model, i, text, room, needed);
            });
        }
        lib3mf_model_getmeshobjects(model, &objects);
        BOOL more = false;
        int count = 0;
        // movenext comes before the first getcurrent; it steps onto the next object and clears
        // more when there is none.
        while (lib3mf_resourceiterator_movenext(objects, &more) == LIB3MF_OK && more) {
            PLib3MFModelResource *object = nullptr;
            lib3mf_resourceiterator_getcurrent(objects, &object);
            if (++count > 1)
                throw std::runtime_error("more than one mesh object");
            DWORD vertices = 0, triangles = 0;
            lib3mf_meshobject_getvertexcount(object, &vertices);
            lib3mf_meshobject_gettrianglecount(object, &triangles);
            // lib3mf writes into memory the caller owns, so both vectors get their full size
            // before the calls that fill them.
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
        // A second object has already thrown inside the loop, so what is left to refuse here is a
        // model with none.
        if (count != 1)
            throw std::runtime_error("no mesh object");
    } catch (...) {
        release();
        throw;
    }
    release();
    // Stands outside the try block, so a refusal does not release the handles a second time.
    if (const std::string refusals = packageRefusals(path); !refusals.empty())
        throw std::runtime_error("clients refuse " + path + ":\n" + refusals);
    return mesh;
}
