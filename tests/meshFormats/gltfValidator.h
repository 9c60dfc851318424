// The Khronos glTF validator, run with the machine's Node.js over a file.
#pragma once

#include <string>
#include <vector>

struct ValidatorVerdict {
    int errors = 0, warnings = 0, infos = 0, hints = 0;
    std::vector<std::string> messages; // "CODE pointer: text"
    bool clean() const { return errors == 0 && warnings == 0 && infos == 0 && hints == 0; }
};

// Throws std::runtime_error when Node.js or the validator package is
// missing or the validator fails.
ValidatorVerdict validateGlbFile(const std::string &path);
// For a failure message: every count and message on its own line.
std::string describe(const ValidatorVerdict &verdict);
