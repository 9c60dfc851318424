// The format and option tables against what users read: the parser takes
// every format by its name, --help and the man page list every format and
// option the tables hold.
#include "cli/options.h"
#include "cli/optionsUsage.h"
#include "formats/outputFormats.h"
#include "meshfile/formatWriters.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>

// Rows print as their names in test output.
void PrintTo(const OutputFormat &format, std::ostream *out) { *out << format.cliName; }
void PrintTo(const OptionSpec &option, std::ostream *out) { *out << option.name; }

namespace {

std::string manPage()
{
    std::ifstream in(VARDELO_EXPORT_MAN_PAGE);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The man page writes every '-' of an option as "\-".
std::string roff(std::string_view text)
{
    std::string escaped;
    for (char c : text)
        escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    return escaped;
}

// The part of text from the line starting with from up to the next line
// starting with to.
std::string section(const std::string &text, const std::string &from, const std::string &to)
{
    const std::size_t start = text.find("\n" + from);
    if (start == std::string::npos)
        return {};
    return text.substr(start, text.find("\n" + to, start + 1) - start);
}

class EachFormat : public testing::TestWithParam<OutputFormat> {};

} // namespace

TEST_P(EachFormat, IsTakenByItsNameInBothSpellings)
{
    const OutputFormat &format = GetParam();
    const std::string name(format.cliName), joined = "--format=" + name;
    for (const std::vector<std::string_view> &line :
         {std::vector<std::string_view>{"--format", name, "map.png"},
          std::vector<std::string_view>{joined, "map.png"}}) {
        const Options options = parseOptions(line);
        ASSERT_EQ(options.formats.size(), 1u);
        EXPECT_EQ(options.formats[0], format.id);
    }
}

TEST_P(EachFormat, IsListedInTheHelpWithItsSuffixAndDoneLine)
{
    const OutputFormat &format = GetParam();
    const std::string help = usageText();
    std::string entry(format.cliName);
    entry.resize(12, ' ');
    entry += std::string(format.description) + ", INPUT's name with \"" +
             std::string(format.suffix) + "\"\n";
    EXPECT_NE(help.find(entry), std::string::npos) << entry;
    EXPECT_NE(help.find("\n  " + std::string(format.doneText) + "PATH\n"), std::string::npos);
    const std::string usageLine = help.substr(0, help.find("]..."));
    EXPECT_NE(usageLine.find(std::string(format.cliName)), std::string::npos);
}

TEST_P(EachFormat, IsDocumentedInTheManPage)
{
    const OutputFormat &format = GetParam();
    const std::string page = manPage();
    const std::string formats = section(page, ".BI \\-\\-format", ".TP\n.BI \\-\\-output");
    const std::size_t entry = formats.find("\n.B " + std::string(format.cliName) + "\n");
    ASSERT_NE(entry, std::string::npos) << format.cliName;
    const std::string text = formats.substr(entry, formats.find("\n.TP", entry + 1) - entry);
    EXPECT_NE(text.find("suffix\n.BR " + std::string(format.suffix)), std::string::npos) << text;
    const std::string output = section(page, ".SH OUTPUT", ".SH EXIT");
    EXPECT_NE(output.find("\n" + std::string(format.doneText) + "\\fIPATH\\fR\n"),
              std::string::npos)
        << format.doneText;
}

// The dispatch finds a writer for every kind the row says it has, and none
// it would call for a kind the row lacks.
TEST_P(EachFormat, HasTheWritersItsRowNames)
{
    const OutputFormat &format = GetParam();
    const FormatWriters &writers = writersOf(format.id);
    EXPECT_EQ(writers.id, format.id);
    EXPECT_EQ(writers.grid != nullptr, (format.writers & kGridStream) != 0);
    EXPECT_EQ(writers.mesh != nullptr, (format.writers & kIndexedMesh) != 0);
    EXPECT_EQ(writers.model != nullptr, (format.writers & kModel) != 0);
    // A format without a grid writer must be written as a model always.
    EXPECT_TRUE(writers.grid || format.millimetres);
}

INSTANTIATE_TEST_SUITE_P(Table, EachFormat, testing::ValuesIn(kOutputFormats),
                         [](const testing::TestParamInfo<OutputFormat> &info) {
                             std::string name;
                             for (char c : info.param.cliName)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return "f" + name;
                         });

TEST(FormatTable, NamesAndSuffixesAreUnique)
{
    for (std::size_t i = 0; i < kFormatCount; ++i)
        for (std::size_t j = i + 1; j < kFormatCount; ++j) {
            EXPECT_NE(kOutputFormats[i].cliName, kOutputFormats[j].cliName);
            EXPECT_NE(kOutputFormats[i].suffix, kOutputFormats[j].suffix);
            EXPECT_NE(kOutputFormats[i].menuName, kOutputFormats[j].menuName);
        }
}

TEST(FormatTable, AnUnknownFormatIsRefusedNamingEveryKnownOne)
{
    try {
        parseOptions({"--format", "step", "map.png"});
        FAIL() << "accepted";
    } catch (const std::invalid_argument &error) {
        EXPECT_EQ(std::string(error.what()),
                  "unknown format \"step\" (obj, stl, stl-binary, 3mf, ply or glb)");
    }
    EXPECT_EQ(formatAt(-1), std::nullopt);
    EXPECT_EQ(formatAt(static_cast<long long>(kFormatCount)), std::nullopt);
    EXPECT_EQ(formatAt(0), ExportFormat::Obj);
}

namespace {

class EachOption : public testing::TestWithParam<OptionSpec> {};

} // namespace

TEST_P(EachOption, IsDocumentedInTheHelpAndTheManPage)
{
    const OptionSpec &option = GetParam();
    std::string label = "\n  " + std::string(option.name);
    if (!option.argument.empty())
        label += " " + std::string(option.argument);
    EXPECT_NE(usageText().find(label), std::string::npos) << label;
    EXPECT_NE(manPage().find(roff(option.name)), std::string::npos) << option.name;
}

// An option with a value refuses to end the line without one; a flag
// leaves the next argument to be an input.
TEST_P(EachOption, TakesAValueOnlyWhenItHasAnArgument)
{
    const OptionSpec &option = GetParam();
    if (option.argument.empty()) {
        EXPECT_EQ(parseOptions({option.name, "map.png"}).inputs,
                  std::vector<std::string>{"map.png"});
        return;
    }
    try {
        parseOptions({"map.png", option.name});
        FAIL() << "accepted";
    } catch (const std::invalid_argument &error) {
        EXPECT_EQ(std::string(error.what()), std::string(option.name) + " needs a value");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EachOption, testing::ValuesIn(optionTable()),
                         [](const testing::TestParamInfo<OptionSpec> &info) {
                             std::string name;
                             for (char c : info.param.name.substr(2))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Flags take no value; a value attached to one is no option of ours.
TEST(OptionTable, FlagsRefuseAnAttachedValue)
{
    for (const char *arg : {"--invert=1", "--solid=yes", "--help=x", "--version=2"})
        EXPECT_THROW(parseOptions({arg, "map.png"}), std::invalid_argument) << arg;
    EXPECT_TRUE(parseOptions({"-h"}).help);
    EXPECT_TRUE(parseOptions({"--version"}).version);
}
