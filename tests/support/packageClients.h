// Reads a written 3MF package with the programs users open it with: assimp
// (`assimp info`), Python's zipfile (`testzip()`) and `unzip -t`. A client
// that is not installed is passed over.
#pragma once

#include <string>

// What each client said when it refused the package, one line per client
// (its name and output); empty when every installed client read it.
std::string packageRefusals(const std::string &path);
