#include "output/outputPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "tests/support/scratchFolder.h"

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

namespace {

struct ClashCase {
    const char *name;
    std::vector<PlannedOutput> plan; // names in the scratch folder
    std::string message;             // "" when the plan passes
};

void PrintTo(const ClashCase &c, std::ostream *os) { *os << c.name; }

// In the scratch folder: scan.png, scan.tif, a hard link copy.png of
// scan.png, link.obj naming scan.png, and a folder maps.
class OutputClashes : public ScratchFolder, public testing::WithParamInterface<ClashCase> {
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        write(path("scan.png"), "png");
        write(path("scan.tif"), "tif");
        std::filesystem::create_hard_link(path("scan.png"), path("copy.png"));
        std::filesystem::create_symlink("scan.png", path("link.obj"));
        std::filesystem::create_directory(path("maps"));
    }
    // The message with the scratch folder's path written as "DIR".
    std::string messageOf(std::vector<PlannedOutput> plan) const
    {
        for (PlannedOutput &planned : plan)
            planned.input = path(planned.input), planned.output = path(planned.output);
        try {
            refuseOutputClashes(plan);
        } catch (const std::invalid_argument &error) {
            std::string message = error.what();
            for (std::size_t at; (at = message.find(folder.string())) != std::string::npos;)
                message.replace(at, folder.string().size(), "DIR");
            return message;
        }
        return "";
    }
};

} // namespace

TEST_P(OutputClashes, AreRefusedNamingBothFiles)
{
    EXPECT_EQ(messageOf(GetParam().plan), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Plans, OutputClashes,
    testing::Values(
        ClashCase{"twoInputsOneOutput",
                  {{"scan.png", "scan.obj"}, {"scan.tif", "scan.obj"}},
                  "\"DIR/scan.png\" and \"DIR/scan.tif\" would both be written to "
                  "\"DIR/scan.obj\", the second replacing the first"},
        ClashCase{"otherSpellingOfOneFolder",
                  {{"scan.png", "scan.obj"}, {"scan.tif", "maps/../scan.obj"}},
                  "\"DIR/scan.png\" and \"DIR/scan.tif\" would both be written to "
                  "\"DIR/scan.obj\", the second replacing the first"},
        ClashCase{"outputIsTheInput",
                  {{"scan.png", "scan.png"}},
                  "\"DIR/scan.png\", written from \"DIR/scan.png\", would replace the input "
                  "\"DIR/scan.png\""},
        ClashCase{"outputIsAnotherInput",
                  {{"scan.tif", "scan.obj"}, {"scan.png", "scan.tif"}},
                  "\"DIR/scan.tif\", written from \"DIR/scan.png\", would replace the input "
                  "\"DIR/scan.tif\""},
        ClashCase{"outputLinksToTheInput",
                  {{"scan.png", "link.obj"}},
                  "\"DIR/link.obj\", written from \"DIR/scan.png\", would replace the input "
                  "\"DIR/scan.png\""},
        ClashCase{"outputIsAHardLinkOfTheInput",
                  {{"scan.png", "copy.png"}},
                  "\"DIR/copy.png\", written from \"DIR/scan.png\", would replace the input "
                  "\"DIR/scan.png\""},
        // One input twice, under its own name or a link, loses nothing.
        ClashCase{"sameInputTwice", {{"scan.png", "scan.obj"}, {"scan.png", "scan.obj"}}, ""},
        ClashCase{
            "sameInputThroughAHardLink", {{"scan.png", "scan.obj"}, {"copy.png", "scan.obj"}}, ""},
        ClashCase{"distinctOutputs", {{"scan.png", "scan.obj"}, {"scan.tif", "scan.stl"}}, ""},
        // A missing input is reported when it is read, not as a clash.
        ClashCase{"missingInputAsOutput", {{"gone.png", "gone.png"}}, ""}),
    [](const auto &info) { return std::string(info.param.name); });
