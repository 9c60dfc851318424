// Which output format a file name asks for, by its extension.
#pragma once

#include "formats/outputFormats.h"

#include <optional>
#include <string_view>

// The format whose files end as path does (letter case aside): chosen when
// its own files do (".stl" keeps binary STL), else the first in the table
// (".stl" is ASCII STL, as --format stl). None for an extension no format
// writes, or none at all.
std::optional<ExportFormat> formatOfPath(std::string_view path, ExportFormat chosen);
