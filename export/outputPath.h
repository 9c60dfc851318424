// Output file names: the bitmap's path with its extension replaced by the
// writer's suffix, so the mesh lands beside the bitmap.
#pragma once

#include <string>
#include <string_view>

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
