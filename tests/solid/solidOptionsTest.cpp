// The command line's solid options, parsed on their own.
#include "cli/solidOptions.h"
#include "cli/options.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Feeds "--name value" pairs the way the option loop does.
SolidOptions parse(const std::vector<std::string> &words)
{
    SolidOptions options;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string arg = words[i];
        // The value callback moves i on as it fetches, so a value is never looked at as an option.
        // at() turns a missing value into std::out_of_range rather than std::invalid_argument.
        const bool taken = parseSolidOption(
            arg, [&](std::string_view name) { return arg == name; },
            [&](std::string_view) -> std::string_view { return words.at(++i); }, options);
        if (!taken)
            throw std::invalid_argument("not ours: " + arg);
    }
    // Runs after the last word, so a rule that links two options does not depend on which came
    // first.
    checkSolidOptions(options);
    return options;
}

} // namespace

TEST(SolidOptions, ReadsLengthsAndRefusesBadOnes)
{
    const SolidOptions o = parse({"--solid", "--size", "120", "--height", "15.5", "--base", "2"});
    EXPECT_TRUE(o.solid);
    EXPECT_EQ(o.size, 120);
    EXPECT_EQ(o.height, 15.5);
    EXPECT_EQ(o.base, 2);
    // Most lists hold one bad number. The last two hold good numbers in a bad combination: --size
    // given twice, and --base without --solid.
    for (const std::vector<std::string> &bad : {std::vector<std::string>{"--solid", "--base", "0"},
                                                {"--solid", "--base", "-1"},
                                                {"--size", "0"},
                                                {"--size", "-5"},
                                                {"--size", "12mm"},
                                                {"--size", "nan"},
                                                {"--height", "inf"},
                                                {"--size", "1", "--size", "2"},
                                                {"--base", "2"}})
        EXPECT_THROW(parse(bad), std::invalid_argument) << bad.back();
}

TEST(SolidOptions, AnErrorInMillimetresNeedsASize)
{
    auto parseLine = [](std::vector<std::string_view> words) { return parseOptions(words); };
    const Options sized = parseLine({"--size", "100", "--max-error", "0.05mm", "x.png"});
    // ASSERT, because the next lines dereference maxError.
    ASSERT_TRUE(sized.mesh.maxError);
    EXPECT_TRUE(sized.mesh.maxError->millimetres);
    EXPECT_EQ(sized.mesh.maxError->value, 0.05);
    const Options units = parseLine({"--max-error", "1.5", "x.png"});
    EXPECT_FALSE(units.mesh.maxError->millimetres);
    EXPECT_EQ(units.mesh.maxError->value, 1.5);
    // The same value was accepted above with --size 100, so only the missing size can be the
    // reason.
    EXPECT_THROW(parseLine({"--max-error", "0.05mm", "x.png"}), std::invalid_argument);
    // --size stays in these lines so that the refusal comes from the error's own text: no number,
    // a negative one, another unit, or a space before the unit.
    for (const char *bad : {"", "mm", "-1", "1cm", "0.05 mm"})
        EXPECT_THROW(parseLine({"--size", "100", "--max-error", bad, "x.png"}),
                     std::invalid_argument)
            << bad;
}
