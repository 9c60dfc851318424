// The command line of vardelo-export.
#pragma once

#include "meshOptions.h"
#include "solidOptions.h"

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
    std::vector<std::string> inputs;
    SolidOptions solid; // print-ready models
};

// Throws std::invalid_argument with the message for the user.
Options parseOptions(const std::vector<std::string_view> &arguments);

extern const char kUsage[];
