#include "outputPath.h"

#include <gtest/gtest.h>

struct NamingCase {
    std::string source;
    std::string_view suffix;
    std::string expected;
};

inline void PrintTo(const NamingCase &c, std::ostream *os)
{
    *os << c.source << " -> " << c.expected;
}

class OutputNaming : public testing::TestWithParam<NamingCase> {};

TEST_P(OutputNaming, ReplacesOnlyTheFileNamesExtension)
{
    EXPECT_EQ(outputPath(GetParam().source, GetParam().suffix), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, OutputNaming,
    testing::Values(NamingCase{"/maps/relief.bmp", kObjSuffix, "/maps/relief.obj"},
                    NamingCase{"/maps/relief.bmp", kStlAsciiSuffix, "/maps/relief.stl"},
                    NamingCase{"/maps/relief.bmp", kStlBinarySuffix, "/maps/relief_bin.stl"},
                    NamingCase{"/maps/relief.tiff", kObjSuffix, "/maps/relief.obj"},
                    // No extension: nothing is cut (the four-character rule gave "re").
                    NamingCase{"/maps/relief", kObjSuffix, "/maps/relief.obj"},
                    // A short name stays in its folder.
                    NamingCase{"/maps/a", kObjSuffix, "/maps/a.obj"},
                    NamingCase{"a.b", kStlAsciiSuffix, "a.stl"},
                    // Only the last extension goes.
                    NamingCase{"/maps/relief.v2.png", kObjSuffix, "/maps/relief.v2.obj"},
                    // A dot in a folder name is no extension of the file.
                    NamingCase{"/maps.d/relief", kObjSuffix, "/maps.d/relief.obj"},
                    // A leading dot names a hidden file.
                    NamingCase{"/maps/.relief", kObjSuffix, "/maps/.relief.obj"},
                    NamingCase{"/maps/.relief.bmp", kObjSuffix, "/maps/.relief.obj"},
                    NamingCase{"relief.", kObjSuffix, "relief.obj"},
                    NamingCase{"", kObjSuffix, ".obj"}));
