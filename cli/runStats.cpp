/*
 * Reads the process's peak memory from the system and formats it with a file's stage times into
 * one line of text.
 */
#include "cli/runStats.h"

#include "meshfile/meshedMap.h"

#include <cstdio>
#include <sys/resource.h>

std::uint64_t peakMemoryBytes()
{
    rusage usage{};
    // A failed query gives 0, which statsLine() would print as 0 MB.
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    return std::uint64_t(usage.ru_maxrss) * 1024; // Linux counts kilobytes
}

namespace {

std::string seconds(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", value);
    return text;
}

} // namespace

std::string statsLine(const std::string &path, const FileStats &stats, std::uint64_t peakBytes)
{
    std::string line = "Stats for " + path + ": read " + seconds(stats.readSeconds);
    if (stats.streamed)
        line += ", mesh and write " + seconds(stats.meshSeconds) + " (streamed)";
    else
        line += ", mesh " + seconds(stats.meshSeconds) + ", write " + seconds(stats.writeSeconds);
    if (stats.triangles)
        line += ", " + withThousands(*stats.triangles) + " triangles";
    // Adding half of 2^20 before the shift rounds to the nearest unit of 1,048,576 bytes: 1.5
    // units become 2, 1.4 become 1.
    const std::uint64_t megabytes = (peakBytes + (std::uint64_t(1) << 19)) >> 20;
    return line + ", peak memory " + withThousands(megabytes) + " MB";
}
