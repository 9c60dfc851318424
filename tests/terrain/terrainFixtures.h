// The fixtures of makeFixtures.py, made once per test program in a scratch
// folder, and what they must read as.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class TerrainFixtures : public testing::Environment {
public:
    static std::filesystem::path &folder()
    {
        static std::filesystem::path path;
        return path;
    }
    void SetUp() override
    {
        char name[] = "/tmp/vardelo-terrain-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder() = name;
        const std::string command =
            std::string("/usr/bin/python3 '") + TERRAIN_FIXTURES + "' '" + name + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    void TearDown() override { std::filesystem::remove_all(folder()); }
};

// Registered once in each test program that includes this.
inline const testing::Environment *const kTerrainFixtures =
    testing::AddGlobalTestEnvironment(new TerrainFixtures);

inline std::string fixture(const std::string &name)
{
    return (TerrainFixtures::folder() / name).string();
}

template <class T>
std::vector<T> expected(const std::string &name)
{
    std::ifstream in(fixture(name), std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}
