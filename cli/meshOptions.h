// The command-line options that choose the mesh: the full grid or an
// adaptive mesh within an error bound, a triangle budget, or both.
#pragma once

#include "meshfile/exportRequest.h"

#include <string_view>

// The option arg names ("--max-error" for "--max-error" or
// "--max-error=1"), or "" when it is no mesh option.
std::string_view meshOptionName(std::string_view arg);
// Takes the value of the option name; throws std::invalid_argument with
// the message for the user for a bad or repeated value.
void parseMeshOption(std::string_view name, std::string_view value, MeshOptions &options);
// Once every argument is read: a bound or budget asks for the adaptive mesh
// unless --mesh grid was given, which is refused alongside them.
void finishMeshOptions(MeshOptions &options);
