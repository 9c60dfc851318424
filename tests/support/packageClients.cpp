/*
 * Lets other command-line programs read a package and collects what the failing ones print.
 * packageRefusals goes through a fixed list of clients, asks the shell whether each is installed,
 * runs its command and keeps the output if the exit status is not 0. The path is quoted once for
 * all of them, since every command passes through a shell.
 */
#include "packageClients.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

namespace {

std::string quoted(const std::string &text)
{
    // An inner quote closes the quoting, adds an escaped quote and opens it again, so a'b becomes
    // 'a'\''b' and stays one shell word.
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool installed(const char *program)
{
    const std::string probe = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

// Runs the command; its output when it fails (or cannot start), else "".
std::string failureOf(const std::string &command)
{
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return "cannot start: " + command;
    std::string output;
    std::array<char, 4096> chunk{};
    std::size_t n = 0;
    // Drains the pipe before pclose waits, so a client with much output is not cut off by a closed
    // pipe.
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        output.append(chunk.data(), n);
    const int status = pclose(pipe);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return "";
    // A client ended by a signal has no exit status, so its raw wait status is reported instead.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : status;
    return "exit status " + std::to_string(code) + ": " + output;
}

} // namespace

std::string packageRefusals(const std::string &path)
{
    struct Client {
        const char *program;
        std::string command;
    };
    const std::string file = quoted(path);
    // In the Python client testzip gives None or the name of the first damaged entry. sys.exit
    // turns None into status 0, and a string into status 1 with that string on stderr.
    const Client clients[] = {
        {"assimp", "assimp info " + file},
        {"python3", "python3 -c 'import sys, zipfile\n"
                    "bad = zipfile.ZipFile(sys.argv[1]).testzip()\n"
                    "sys.exit(bad and \"damaged entry \" + bad)' " +
                        file},
        {"unzip", "unzip -tqq " + file},
    };
    std::string refusals;
    for (const Client &client : clients) {
        if (!installed(client.program))
            continue;
        const std::string failure = failureOf(client.command);
        if (!failure.empty())
            refusals += std::string(client.program) + ": " + failure + "\n";
    }
    return refusals;
}
