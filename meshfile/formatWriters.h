// The writer functions of each output format (outputFormats.h), in one
// table: the plain grid streamed from the map, an adaptive mesh, a sized or
// closed model. Each writes path atomically; a format without one of them
// has a null entry and its table row lacks that flag.
#pragma once

#include "formats/outputFormats.h"
#include "heightfield/heightField.h"
#include "meshfile/meshedMap.h"
#include "output/exportEvents.h"
#include "solid/modelExport.h"
#include "stl/gridTables.h"

#include <string>

// The STL grid writers keep map in tables, so a caller passes its last use.
using GridWriter = void (*)(GridTables &tables, HeightField map, const std::string &source,
                            const std::string &path, const ExportEvents &events);
using MeshWriter = void (*)(const MeshedMap &meshed, const std::string &source,
                            const std::string &path, const ExportEvents &events);
using ModelWriter = void (*)(const HeightField &map, const ModelRequest &request,
                             const std::string &source, const std::string &path,
                             const ExportEvents &events);

struct FormatWriters {
    ExportFormat id;
    GridWriter grid;
    MeshWriter mesh;
    ModelWriter model;
};

const FormatWriters &writersOf(ExportFormat format);
