// A 3MF package's unit and metadata as lib3mf reads them.
#pragma once

#include <map>
#include <string>

struct ThreeMfFacts {
    std::string unit; // "millimeter", "meter", ...
    std::map<std::string, std::string> metadata;
};

// Throws std::runtime_error when lib3mf cannot read the package.
ThreeMfFacts readThreeMfFacts(const std::string &path);
