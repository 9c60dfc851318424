/*
 * Fills the table of Kestrov functions, either from the linked library or by name from a library
 * file; neither way calls initialize.
 */
#include "filters/kestrovApi.h"

#include <dlfcn.h>

#include <stdexcept>

const KestrovApi &linkedKestrov()
{
    // The order must match KestrovApi's members: run and deleteFilter share a type, so swapping
    // them would still compile.
    static const KestrovApi api{::initialize,          ::createFilter,      ::setParameterImage,
                                ::setParameterInteger, ::setParameterFloat, ::run,
                                ::deleteFilter};
    return api;
}

namespace {

template <typename Fn>
void bind(void *library, const std::string &path, const char *name, Fn &slot)
{
    void *symbol = dlsym(library, name);
    if (!symbol)
        throw std::runtime_error("Filter library \"" + path + "\" has no function " + name);
    // dlsym finds a name and knows no signature, so the function's type comes from the slot alone.
    slot = reinterpret_cast<Fn>(symbol);
}

} // namespace

KestrovApi loadKestrov(const std::string &libraryPath)
{
    // RTLD_NOW makes unresolved functions fail here instead of at a later call.
    void *library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw std::runtime_error("Cannot load filter library \"" + libraryPath +
                                 "\": " + dlerror());
    KestrovApi api{};
    bind(library, libraryPath, "initialize", api.initialize);
    bind(library, libraryPath, "createFilter", api.createFilter);
    bind(library, libraryPath, "setParameterImage", api.setParameterImage);
    bind(library, libraryPath, "setParameterInteger", api.setParameterInteger);
    bind(library, libraryPath, "setParameterFloat", api.setParameterFloat);
    bind(library, libraryPath, "run", api.run);
    bind(library, libraryPath, "deleteFilter", api.deleteFilter);
    return api;
}
