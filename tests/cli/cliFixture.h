// Runs vardelo-export in a scratch folder as a shell would, and writes
// small greyscale maps for it.
#pragma once

#include "tests/support/scratchFolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

struct Outcome {
    int exitCode;
    std::string out, err;
};

class Cli : public ScratchFolder {
protected:
    // A binary greyscale PGM.
    void writePgm(const std::string &name, int width, int height,
                  const std::vector<std::uint8_t> &grey)
    {
        write(path(name), "P5\n" + std::to_string(width) + " " + std::to_string(height) +
                              "\n255\n" + std::string(grey.begin(), grey.end()));
    }

    // Runs the program in the scratch folder; shellPrefix runs first in the same shell.
    Outcome run(const std::string &arguments, const std::string &shellPrefix = "")
    {
        const std::string out = path(".out"), err = path(".err");
        const std::string command = "cd '" + folder.string() + "' && " + shellPrefix + "exec " +
                                    VARDELO_EXPORT_PROGRAM + " " + arguments + " >'" + out +
                                    "' 2>'" + err + "'";
        const int status = std::system(command.c_str());
        Outcome result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(out), read(err)};
        std::filesystem::remove(out);
        std::filesystem::remove(err);
        return result;
    }
};
