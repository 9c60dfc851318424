// The Glimra library as a host sees it: a file loaded with dlopen whose
// exports are found by name.
#pragma once

#include <string>

class GlimraLibrary {
public:
    // Throws std::runtime_error with the loader's message when the file
    // cannot be loaded.
    explicit GlimraLibrary(const std::string &path);
    ~GlimraLibrary();
    GlimraLibrary(const GlimraLibrary &) = delete;
    GlimraLibrary &operator=(const GlimraLibrary &) = delete;

    // Throws std::runtime_error naming the export when it is missing.
    void *symbol(const char *name) const;

private:
    void *handle;
};

// ../lib/libglimra.so relative to the directory of the running executable.
std::string libraryBesideExecutable();
