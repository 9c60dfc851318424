// The scratch folder of a benchmark program: made on first use in
// VARDELO_BENCH_DIR (default: the system's temp folder), deleted at exit.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

inline const std::filesystem::path &benchScratch()
{
    namespace fs = std::filesystem;
    // Never destroyed, so the exit handler that deletes it can still read it.
    static const fs::path *folder = [] {
        const char *base = std::getenv("VARDELO_BENCH_DIR");
        std::string pattern =
            ((base ? fs::path(base) : fs::temp_directory_path()) / "vardelo-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a scratch folder");
        return new fs::path(pattern);
    }();
    static const bool removedAtExit = std::atexit([] { fs::remove_all(*folder); }) == 0;
    (void)removedAtExit;
    return *folder;
}
