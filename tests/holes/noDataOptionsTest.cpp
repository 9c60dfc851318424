// --fill-nodata and --nodata-height on the command line: read, refused when
// malformed or combined, and listed in --help.
#include "cli/options.h"
#include "cli/optionsUsage.h"

#include <gtest/gtest.h>

namespace {

// Each command line gets a picture name as its last word before parseOptions reads it, so the
// tests list only the options they are about and look at the resulting noData choice or the
// exception.
Options parsed(std::vector<std::string_view> words)
{
    words.push_back("m.png");
    return parseOptions(words);
}

} // namespace

TEST(NoDataOptions, ReadTheChoice)
{
    EXPECT_FALSE(parsed({}).noData.fill);
    EXPECT_FALSE(parsed({}).noData.constant);
    EXPECT_TRUE(parsed({"--fill-nodata"}).noData.fill);
    // The value's leading minus must not be taken for the start of another option.
    const NoDataChoice height = parsed({"--nodata-height=-12.5"}).noData;
    EXPECT_TRUE(height.constant);
    EXPECT_EQ(height.height, -12.5);
    EXPECT_EQ(parsed({"--nodata-height", "3"}).noData.height, 3);
}

TEST(NoDataOptions, RefuseBadValuesAndBothAtOnce)
{
    // 1e400 is beyond the range of a double, nan is not a usable height, and 4mm has text after
    // the number. The last three rows repeat an option or combine the two.
    const std::vector<std::vector<std::string_view>> bad = {
        {"--nodata-height", "x"},
        {"--nodata-height", "1e400"},
        {"--nodata-height", "nan"},
        {"--nodata-height", "4mm"},
        {"--fill-nodata", "--fill-nodata"},
        {"--fill-nodata", "--nodata-height", "1"},
        {"--nodata-height", "1", "--nodata-height", "2"},
    };
    for (const auto &words : bad)
        EXPECT_THROW(parsed(words), std::invalid_argument) << words.front() << " " << words.back();
}

TEST(NoDataOptions, AreInTheUsage)
{
    const std::string usage = usageText();
    for (const char *text : {"[--fill-nodata]", "[--nodata-height H]", "inverse-distance"})
        EXPECT_NE(usage.find(text), std::string::npos) << text;
}
