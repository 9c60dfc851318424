// ASCII STL: "solid name", an empty line, seven lines per facet, an empty
// line, "endsolid name"; CR LF after each line.
#pragma once

#include "heightfield/heightField.h"
#include "output/byteSink.h"
#include "output/exportEvents.h"
#include "stl/gridTables.h"

#include <functional>
#include <string>
#include <string_view>

// One facet per triple of the face index table, corners taken from the
// vertex text table.
void writeStlAscii(const GridTables &tables, std::string_view name, ByteSink &sink,
                   const std::function<void(double)> &progress = {});
// Once the file is created, fills the tables from map, then writes path
// atomically with path as the solid's name.
void writeStlAsciiFile(GridTables &tables, HeightField map, const std::string &path,
                       const ExportEvents &events = {});
