/*
 * Looks a symbol up in a module loaded from the running program's own folder, then from
 * VARDELO_MODULE_FROM_BIN relative to it. A candidate that lacks the module or the symbol passes
 * the search on to the next.
 */
#include "heightfield/moduleLoader.h"

#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

std::string programFolder()
{
    char path[4096];
    const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (size <= 0)
        return {};
    // readlink adds no terminating zero, so the length it returned bounds the string.
    const std::string exe(path, std::size_t(size));
    return exe.substr(0, exe.rfind('/') + 1);
}

} // namespace

void *moduleSymbol(const char *moduleName, const char *symbol)
{
    const std::string folder = programFolder();
    for (const std::string &candidate :
         {folder + moduleName, folder + VARDELO_MODULE_FROM_BIN + moduleName}) {
        if (void *module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL))
            if (void *found = ::dlsym(module, symbol))
                return found;
    }
    return nullptr;
}
