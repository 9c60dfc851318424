/*
 * Opens the filter library and hands out its exports as typed function pointers. The first
 * glimra() call resolves each name through glimraSymbol(), which opens the library by way of
 * libraryHandle(); later calls return the same table. If loading or resolving throws, the static
 * concerned stays uninitialised and the next call tries again.
 */
#include "glimraHost.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace {

void *libraryHandle()
{
    static void *const handle = [] {
        // RTLD_NOW makes an unresolved symbol fail here instead of at the first filter call.
        void *loaded = dlopen(GLIMRA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (loaded == nullptr)
            throw std::runtime_error(std::string("cannot load " GLIMRA_LIBRARY_PATH ": ") +
                                     dlerror());
        return loaded;
    }();
    return handle;
}

template <typename Function>
Function resolve(const char *name)
{
    void *address = glimraSymbol(name);
    if (address == nullptr)
        throw std::runtime_error(std::string("missing export ") + name);
    return reinterpret_cast<Function>(address);
}

} // namespace

void *glimraSymbol(const char *name) { return dlsym(libraryHandle(), name); }

const GlimraExports &glimra()
{
    // The initialisers are positional and must keep the field order of GlimraExports.
    static const GlimraExports exports{
        resolve<decltype(&filterCvCanny)>("filterCvCanny"),
        resolve<decltype(&filterCvContours)>("filterCvContours"),
        resolve<decltype(&filterCvDistTransform)>("filterCvDistTransform"),
        resolve<decltype(&filterCvHoughCircles)>("filterCvHoughCircles"),
        resolve<decltype(&filterCvHoughLines2)>("filterCvHoughLines2"),
        resolve<decltype(&filterCvLogPolar)>("filterCvLogPolar"),
        resolve<decltype(&filterCvSobel)>("filterCvSobel"),
    };
    return exports;
}
