// The command line of glimra-demo.
#pragma once

#include <string>
#include <vector>

struct DemoArguments {
    bool help = false;
    bool keepAlpha = false;
    std::string library; // empty: ../lib/libglimra.so beside the executable
    std::string filter;
    std::string input;
    std::string output;
    std::vector<std::string> parameters;
};

// Throws std::invalid_argument with a message for the user.
DemoArguments parseDemoArguments(int argc, const char *const *argv);

std::string demoUsage();
