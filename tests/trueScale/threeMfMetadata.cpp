/*
 * Loads a 3MF package through lib3mf's C interface and copies its unit and metadata into plain
 * strings, so the result needs no lib3mf handle. The model is created first, its reader then fills
 * it, and the later queries go to the model. Strings pass through one helper that asks for the
 * length before the text.
 */
#include "threeMfMetadata.h"

#include <Model/COM/NMR_DLLInterfaces.h>

#include <stdexcept>
#include <vector>

namespace {

using namespace NMR;

template <class Get> std::string text(Get get)
{
    ULONG needed = 0;
    if (get(nullptr, 0, &needed) != LIB3MF_OK)
        throw std::runtime_error("lib3mf cannot read a metadata entry");
    // Zero-filled with one char to spare, so a length of 0 still gives a terminated, empty string.
    std::vector<char> buffer(needed + 1);
    get(buffer.data(), ULONG(buffer.size()), &needed);
    return std::string(buffer.data());
}

} // namespace

ThreeMfFacts readThreeMfFacts(const std::string &path)
{
    // Null until lib3mf sets them, so release() can run after a failure at any step.
    PLib3MFModel *model = nullptr;
    PLib3MFModelReader *reader = nullptr;
    auto release = [&] {
        for (PLib3MFBase *p : {static_cast<PLib3MFBase *>(reader), static_cast<PLib3MFBase *>(model)})
            if (p)
                lib3mf_release(p);
    };
    ThreeMfFacts facts;
    try {
        if (lib3mf_createmodel(&model) != LIB3MF_OK ||
            lib3mf_model_queryreader(model, "3mf", &reader) != LIB3MF_OK ||
            lib3mf_reader_readfromfileutf8(reader, path.c_str()) != LIB3MF_OK)
            throw std::runtime_error("lib3mf cannot read " + path);
        DWORD unit = 0;
        lib3mf_model_getunit(model, &unit);
        const char *units[] = {"micron", "millimeter", "centimeter", "inch", "foot", "meter"};
        // The code indexes the table: 1 gives "millimeter", 5 "meter", 6 or more "?".
        facts.unit = unit < 6 ? units[unit] : "?";
        DWORD count = 0;
        lib3mf_model_getmetadatacount(model, &count);
        for (DWORD i = 0; i < count; ++i) {
            const std::string key = text([&](char *b, ULONG n, ULONG *need) {
                return lib3mf_model_getmetadatakeyutf8(model, i, b, n, need);
            });
            // A repeated key keeps its last value.
            facts.metadata[key] = text([&](char *b, ULONG n, ULONG *need) {
                return lib3mf_model_getmetadatavalueutf8(model, i, b, n, need);
            });
        }
    } catch (...) {
        // Unwinding would not free these raw handles.
        release();
        throw;
    }
    release();
    return facts;
}
