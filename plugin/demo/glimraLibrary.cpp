/*
 * Opens a shared library on construction, finds its exports by name and closes it on destruction,
 * so an address from symbol() may be used only while the object lives.
 */
#include "plugin/demo/glimraLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>

GlimraLibrary::GlimraLibrary(const std::string &path)
    : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    // Throwing from the constructor skips the destructor, so dlclose never gets this null handle.
    if (handle == nullptr)
        throw std::runtime_error("cannot load " + path + ": " + dlerror());
}

GlimraLibrary::~GlimraLibrary() { dlclose(handle); }

void *GlimraLibrary::symbol(const char *name) const
{
    void *address = dlsym(handle, name);
    if (address == nullptr)
        throw std::runtime_error(std::string("the library has no export ") + name);
    return address;
}

std::string libraryBesideExecutable()
{
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
    return (executable.parent_path() / ".." / "lib" / "libglimra.so").lexically_normal().string();
}
