/*
 * Runs the validator as a Node.js child process over one file and turns the JSON report it prints
 * into counts and messages. The exit status and the output are both checked before parsing, so a
 * failed run becomes an exception carrying that output and not a verdict. The text form of a
 * verdict is built separately.
 */
#include "gltfValidator.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

ValidatorVerdict validateGlbFile(const std::string &path)
{
    const std::string folder = VARDELO_GLTF_VALIDATOR_DIR;
    // Checked before the command is built, so that a missing package gets a message naming the
    // folder.
    if (!std::filesystem::exists(folder + "/node_modules/gltf-validator/package.json"))
        throw std::runtime_error("the glTF validator is not installed in " + folder +
                                 " (the build installs it with npm, which needs the network)");
    const std::string command = std::string("'") + VARDELO_NODE + "' '" + VARDELO_VALIDATE_SCRIPT +
                                "' '" + folder + "' '" + path + "'";
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        output.append(buffer, n);
    // release() gives up ownership so the deleter does not close the pipe a second time, and
    // closing it by hand is what yields the exit status.
    if (::pclose(pipe.release()) != 0 || output.empty())
        throw std::runtime_error("the validator failed on " + path + ": " + output);
    const nlohmann::json report = nlohmann::json::parse(output);
    ValidatorVerdict verdict;
    verdict.errors = report["errors"];
    verdict.warnings = report["warnings"];
    verdict.infos = report["infos"];
    verdict.hints = report["hints"];
    verdict.messages = report["messages"].get<std::vector<std::string>>();
    return verdict;
}

std::string describe(const ValidatorVerdict &verdict)
{
    std::string text = std::to_string(verdict.errors) + " errors, " +
                       std::to_string(verdict.warnings) + " warnings, " +
                       std::to_string(verdict.infos) + " infos, " + std::to_string(verdict.hints) +
                       " hints";
    for (const std::string &message : verdict.messages)
        text += "\n  " + message;
    return text;
}
