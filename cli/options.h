// The command line of vardelo-export: one table of its options (name,
// argument, help text, parse function), read by the parser and by the
// usage text (optionsUsage.h).
#pragma once

#include "cli/cameraOptions.h"
#include "cli/meshOptions.h"
#include "cli/solidOptions.h"
#include "cli/terrainOptions.h"
#include "holes/noDataFill.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct Options {
    std::vector<ExportFormat> formats; // in the order given, each once
    std::string output;                // "" = beside each input
    bool invert = false;
    MeshOptions mesh;
    bool help = false;
    bool version = false;
    bool stats = false; // a line of stage times, triangles and peak memory per file
    std::vector<std::string> inputs;
    SolidOptions solid;     // print-ready models
    NoDataChoice noData;    // holes, interpolated or one height
    TerrainOptions terrain; // how maps are read, cropped and downsampled
    DepthCamera camera;     // depth photos unprojected to the camera's space
};

struct OptionSpec {
    std::string_view name;     // "--format"
    std::string_view argument; // "FORMAT" in --help's list; "" for a flag
    // The argument in the usage line ("obj|stl|..."), when it differs.
    std::string_view synopsisArgument;
    // The lines after the name in --help (after the format list for --format).
    std::string_view help;
    // Takes the option (its value "" for a flag); throws
    // std::invalid_argument with the message for the user.
    void (*parse)(std::string_view name, std::string_view value, Options &options);
    int synopsisOrder;           // the place in the usage line; --help lists by table order
    std::string_view alias = {}; // "-h"
    // Takes a format name and may be given again; --help lists the formats.
    bool formats = false;
};

// The options in --help's order.
std::span<const OptionSpec> optionTable();

// Refuses depth photo options without a camera, or with options that shape
// a relief (a depth photo is a surface in the camera's space, in metres).
// Throws std::invalid_argument with the message for the user.
void checkDepthPhotoOptions(const Options &options);

// Throws std::invalid_argument with the message for the user.
Options parseOptions(const std::vector<std::string_view> &arguments);
