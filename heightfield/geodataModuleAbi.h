// The entry points of the geodata module, libvardelo_geodata.so: the
// readers that go through GDAL, loaded on first use so that a program
// reading pictures does not map GDAL's hundred libraries. The module is
// built with the program, so C++ types cross between them.
#pragma once

#include "heightfield/depthReaders.h"

struct GeodataModule {
    bool (*takes)(const depthread::Source &source);
    HeightField (*read)(const depthread::Source &source, std::int64_t maxPixels, int band,
                        const std::function<void(const std::string &)> &note);
    HeightField (*readEncoded)(const depthread::Source &source, std::int64_t maxPixels,
                               ElevationEncoding encoding);
};

extern "C" {
using VardeloGeodataModule = const GeodataModule *(*)();
}

inline constexpr const char *kGeodataModuleName = "libvardelo_geodata.so";
inline constexpr const char *kGeodataModuleSymbol = "vardelo_geodata_module";
