// Binary STL: an 80-byte header of 'a', the facet count, then 50 bytes per
// facet (normal, three corners, attribute 0), little-endian.
#pragma once

#include "heightfield/heightField.h"
#include "output/byteSink.h"
#include "output/exportEvents.h"
#include "stl/gridTables.h"

#include <functional>
#include <string>

// One record per triple of the face index table, corners taken from the
// vertex text table. Throws when the count does not fit 32 bits.
void writeStlBinary(const GridTables &tables, ByteSink &sink,
                    const std::function<void(double)> &progress = {});
// Once the file is created, fills the tables from map, then writes path
// atomically.
void writeStlBinaryFile(GridTables &tables, HeightField map, const std::string &path,
                        const ExportEvents &events = {});
