// 3MF packages through lib3mf: one mesh object with its vertex and
// triangle lists, one build item, unit millimetre.
#pragma once

#include "exportEvents.h"
#include "triangleMesh.h"

#include <string>
#include <string_view>

inline constexpr std::string_view kThreeMfSuffix = ".3mf";

// Writes path atomically (see atomicFile.h). The mesh is handed to lib3mf
// and dropped before the package is written, so only one copy is held while
// the library compresses. Throws std::runtime_error with lib3mf's reason.
void writeThreeMfFile(TriangleMesh mesh, const std::string &path, const ExportEvents &events = {});
