// File bytes through the depth map readers and every writer, into
// memory. The readers may refuse the bytes; nothing may crash, and what they
// accept must be a whole field whose samples are heights or marked as
// without one. Maps with such samples are not meshed, as in the program.
#include "heightfield/depthMapReader.h"
#include "obj/objWriter.h"
#include "stl/gridTables.h"
#include "stl/stlAsciiWriter.h"
#include "stl/stlBinaryWriter.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

// The readers take paths: the bytes go to one file per process.
const std::string &inputPath()
{
    static const std::string path = "/tmp/vardelo-fuzz-depthmap-" + std::to_string(::getpid());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string &path = inputPath();
    if (std::FILE *file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        return 0;
    }
    struct Removed {
        const std::string &path;
        ~Removed() { std::remove(path.c_str()); }
    } removed{path};
    HeightField map;
    try {
        // Small pictures only, so each run stays quick.
        map = readDepthMap(path, 1 << 16);
    } catch (const std::runtime_error &) {
        return 0;
    }
    const std::size_t count = map.sampleCount();
    const std::size_t held = map.heights.size() + map.wide.size() + map.real.size();
    if (count == 0 || held != count)
        __builtin_trap();
    if (map.hasHoles() && map.validity.size() != count)
        __builtin_trap();
    for (std::size_t i = 0; i < map.real.size(); ++i)
        if (!std::isfinite(map.real[i]) && (!map.hasHoles() || map.validity[i] != 0))
            __builtin_trap();
    if (map.hasHoles())
        return 0;

    CountingSink sink;
    writeObj(map, sink);
    GridTables tables;
    FillGridTables(tables, map);
    writeStlAscii(tables, "fuzz", sink);
    CountingSink binary;
    writeStlBinary(tables, binary);
    const std::int64_t facets = 2 * std::int64_t(map.width - 1) * (map.height - 1);
    if (binary.count != std::size_t(84 + 50 * facets))
        __builtin_trap();
    return 0;
}
