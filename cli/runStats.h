// What --stats reports for each file written: the time of each stage of
// its input's pipeline, its triangles and the process's peak memory so far.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// Seconds since it was started or restarted.
class StageClock {
public:
    StageClock() : m_start(std::chrono::steady_clock::now()) {}
    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    std::chrono::steady_clock::time_point m_start;
};

struct FileStats {
    double readSeconds = 0;  // open, crop, no-data choice: once per input
    double meshSeconds = 0;  // the adaptive mesh, once per input; 0 for a grid
    double writeSeconds = 0; // this file alone
    bool streamed = false;   // meshed and written in one pass, timed as one: meshSeconds
    // The file's triangles, when known without reading it back.
    std::optional<std::uint64_t> triangles;
};

// The peak resident memory of the process so far, in bytes.
std::uint64_t peakMemoryBytes();

// "Stats for out.stl: read 0.123 s, mesh 1.250 s, write 0.310 s,
// 812,314 triangles, peak memory 96 MB"; a streamed file has "mesh and
// write 1.560 s (streamed)" for the two.
std::string statsLine(const std::string &path, const FileStats &stats, std::uint64_t peakBytes);
