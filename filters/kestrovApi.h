// The seven Kestrov entry points as a table, so the filter commands can be
// driven by the linked library or, in tests, by a double loaded in its place.
#pragma once

#include "kestrov/kestrov.h"

#include <string>

struct KestrovApi {
    int32_t (*initialize)();
    KestrovFilter (*createFilter)(const char *name);
    int32_t (*setParameterImage)(KestrovFilter, const char *name, TFImage *image);
    int32_t (*setParameterInteger)(KestrovFilter, const char *name, int64_t value);
    int32_t (*setParameterFloat)(KestrovFilter, const char *name, float value);
    int32_t (*run)(KestrovFilter);
    int32_t (*deleteFilter)(KestrovFilter);
};

// The library Vardelo is linked with; the program does not start without it.
const KestrovApi &linkedKestrov();
// Binds the seven exports of a library file by name; throws
// std::runtime_error naming the file and the missing symbol. The library
// stays loaded for the rest of the process.
KestrovApi loadKestrov(const std::string &libraryPath);
