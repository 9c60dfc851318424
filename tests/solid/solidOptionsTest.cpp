// The command line's solid options, parsed on their own.
#include "solidOptions.h"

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
        // The first callback tells whether the current word is the option being asked about. The
        // second steps i on to the next word, so a value is consumed and the loop doesn't take it
        // for an option. When no word follows, at() throws std::out_of_range, which is not the
        // std::invalid_argument the tests expect.
        const bool taken = parseSolidOption(
            arg, [&](std::string_view name) { return arg == name; },
            [&](std::string_view) -> std::string_view { return words.at(++i); }, options);
        if (!taken)
            throw std::invalid_argument("not ours: " + arg);
    }
    // Rules on combinations can be judged only once all words are read: --base without --solid is
    // refused, whatever the order of the words.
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
    // Each list ends in the value that makes it bad, so bad.back() names the failing case. A
    // repeated --size is refused even though both values are good.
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
    SolidOptions sized;
    sized.size = 100;
    const ErrorBound mm = parseErrorBound("0.05mm", sized);
    EXPECT_TRUE(mm.millimetres);
    EXPECT_EQ(mm.value, 0.05);
    const ErrorBound units = parseErrorBound("1.5", SolidOptions{});
    EXPECT_FALSE(units.millimetres);
    EXPECT_EQ(units.value, 1.5);
    // The same text was accepted above with a size of 100; without a size, millimetres have no
    // scale.
    EXPECT_THROW(parseErrorBound("0.05mm", SolidOptions{}), std::invalid_argument);
    for (const char *bad : {"", "mm", "-1", "1cm", "0.05 mm"})
        EXPECT_THROW(parseErrorBound(bad, sized), std::invalid_argument) << bad;
}
