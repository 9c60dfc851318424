// A fresh folder per test, removed afterwards, for tests that write files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class ScratchFolder : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the pattern must be a mutable string and holds the
        // real folder name afterwards.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vardelo-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string path(const std::string &name) const { return (folder / name).string(); }
    // The names in the folder, sorted.
    std::vector<std::string> names() const
    {
        std::vector<std::string> list;
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            list.push_back(entry.path().filename().string());
        // directory_iterator gives entries in no specified order, so without sorting a comparison
        // with a fixed list could fail at random.
        std::sort(list.begin(), list.end());
        return list;
    }

    static std::string read(const std::string &file)
    {
        // Binary mode keeps line endings as they are. A file that can't be opened reads as an
        // empty string.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void write(const std::string &file, const std::string &bytes)
    {
        // The temporary stream closes at the end of the statement, so the bytes can be read back
        // right after the call.
        std::ofstream(file, std::ios::binary) << bytes;
    }

    std::filesystem::path folder;
};
