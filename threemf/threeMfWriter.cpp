#include "threeMfWriter.h"

#include "atomicFile.h"

#include <Model/COM/NMR_DLLInterfaces.h>

#include <stdexcept>
#include <string>

namespace {

// Our vertices and triangles are handed over as lib3mf's own records.
static_assert(sizeof(NMR::MODELMESHVERTEX) == sizeof(MeshVertex), "vertex records match");
static_assert(sizeof(NMR::MODELMESHTRIANGLE) == sizeof(MeshTriangle), "triangle records match");

// Releases a lib3mf handle at the end of its scope.
struct Handle {
    NMR::PLib3MFBase *p = nullptr;
    Handle() = default;
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle()
    {
        if (p)
            NMR::lib3mf_release(p);
    }
};

void check(LIB3MFRESULT result, NMR::PLib3MFBase *instance, const std::string &path,
           const char *step)
{
    if (result == LIB3MF_OK)
        return;
    DWORD code = 0;
    LPCSTR message = nullptr;
    if (instance)
        NMR::lib3mf_getlasterror(instance, &code, &message);
    std::string reason = message && *message ? message : "lib3mf error " + std::to_string(result);
    throw std::runtime_error("Cannot write \"" + path + "\": " + step + ": " + reason);
}

bool reportProgress(int percent, NMR::ProgressIdentifier, void *user)
{
    const auto &progress = *static_cast<const std::function<void(double)> *>(user);
    if (progress && percent >= 0)
        progress(percent / 100.0);
    return true;
}

} // namespace

void writeThreeMfFile(TriangleMesh mesh, const std::string &path, const ExportEvents &events)
{
    if (mesh.vertices.size() > 0xffffffffu || mesh.triangles.size() > 0xffffffffu)
        throw std::runtime_error("Cannot write \"" + path +
                                 "\": more than 2^32 vertices or triangles");
    Handle model, object, item, writer;
    check(NMR::lib3mf_createmodel(&model.p), nullptr, path, "creating the model");
    check(NMR::lib3mf_model_setunit(model.p, NMR::MODELUNIT_MILLIMETER), model.p, path,
          "setting the unit");
    check(NMR::lib3mf_model_addmeshobject(model.p, &object.p), model.p, path, "adding the mesh");
    check(NMR::lib3mf_meshobject_setgeometry(
              object.p, reinterpret_cast<NMR::MODELMESHVERTEX *>(mesh.vertices.data()),
              DWORD(mesh.vertices.size()),
              reinterpret_cast<NMR::MODELMESHTRIANGLE *>(mesh.triangles.data()),
              DWORD(mesh.triangles.size())),
          object.p, path, "storing the mesh");
    mesh = TriangleMesh{};
    check(NMR::lib3mf_model_addbuilditem(model.p, object.p, nullptr, &item.p), model.p, path,
          "adding the build item");
    check(NMR::lib3mf_model_querywriter(model.p, "3mf", &writer.p), model.p, path,
          "creating the writer");
    check(
        NMR::lib3mf_writer_setprogresscallback(
            writer.p, reportProgress, const_cast<std::function<void(double)> *>(&events.progress)),
        writer.p, path, "setting up progress");
    writeFileAtomicallyByName(path, events.created, [&](const std::string &temporary) {
        check(NMR::lib3mf_writer_writetofileutf8(writer.p, temporary.c_str()), writer.p, path,
              "writing the package");
    });
}
