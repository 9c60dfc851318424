// Output file names: the bitmap's path with its extension replaced by the
// writer's suffix, so the mesh lands beside the bitmap; and the checks that
// keep one run from writing two files, or an input, under one name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kObjSuffix = ".obj";
inline constexpr std::string_view kStlAsciiSuffix = ".stl";
inline constexpr std::string_view kStlBinarySuffix = "_bin.stl";
inline constexpr std::string_view kPlySuffix = ".ply";
inline constexpr std::string_view kGlbSuffix = ".glb";

// Removes the file name's extension: when the last path component has a '.'
// after its first character, everything from the last '.' on; else nothing.
std::string StripExtension(std::string_view path);
// StripExtension(source) followed by the suffix.
std::string outputPath(std::string_view source, std::string_view suffix);

// Follows path while it is a symbolic link (a dangling one included) and sets
// resolved to the first name that is none: the file a write to path replaces
// or creates. Returns 0, or ELOOP after too many links.
int resolveSymbolicLinks(const std::string &path, std::string &resolved);

// One file a run will write, and the input it is made from.
struct PlannedOutput {
    std::string input;
    std::string output;
};

// Throws std::invalid_argument naming both files when an output would land
// on an input, or two different inputs would write one file (the same file
// under other names too: symbolic links, hard links, "./"). The same input
// written twice to one file loses nothing and passes.
void refuseOutputClashes(const std::vector<PlannedOutput> &plan);
