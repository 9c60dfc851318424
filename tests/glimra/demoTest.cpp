// glimra-demo as a user runs it: a picture file in, a PNG out.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The exit code, or -1 when the program did not exit normally, for example after a crash.
struct DemoRun {
    int status;
    std::string output; // stdout and stderr together
};

// Runs the demo in a child process with its output sent to the log, waits for it to end and then
// reads the log back. A file, unlike a pipe, cannot fill up and block the child while the parent
// waits.
DemoRun runDemo(const std::vector<std::string> &arguments, const fs::path &log)
{
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Both streams share one open file and so one write position; opening the log twice would
        // let them overwrite each other.
        dup2(fd, 1);
        dup2(fd, 2);
        // The first entry is the program's own path by convention. execv wants pointers to
        // non-const char but does not change the strings, hence the casts.
        std::vector<char *> argv{const_cast<char *>(GLIMRA_DEMO_PATH)};
        for (const std::string &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        // execv finds the end of the list by this null pointer.
        argv.push_back(nullptr);
        execv(GLIMRA_DEMO_PATH, argv.data());
        // Reached only if execv failed. _exit ends the child without running the test program's
        // exit handlers or flushing its copied stdio buffers; 127 matches none of the statuses the
        // tests expect.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

// Gives each test a folder with a small input picture and removes it afterwards.
class GlimraDemo : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        directory = fs::path(testing::TempDir()) / ("glimra-demo-" + std::to_string(getpid()));
        fs::create_directories(directory);
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::black);
        // A white block over columns 12 to 39 and rows 10 to 29, so (20, 20) is inside it and (0,
        // 0) is outside.
        for (int y = 10; y < 30; ++y)
            for (int x = 12; x < 40; ++x)
                picture.setPixelColor(x, y, Qt::white);
        ASSERT_TRUE(picture.save(QString::fromStdString(input().string()), "PNG"));
        // A picture left by an earlier run would make a demo that writes nothing look successful.
        fs::remove(output());
    }

    void TearDown() override { fs::remove_all(directory); }

    DemoRun run(const std::vector<std::string> &arguments) const
    {
        return runDemo(arguments, directory / "log");
    }
    fs::path input() const { return directory / "in.png"; }
    fs::path output() const { return directory / "out.png"; }

    fs::path directory;
};

// A filter as named on the command line and the values that follow the output path; an empty list
// leaves them to the demo's defaults.
struct DemoCase {
    const char *filter;
    std::vector<std::string> parameters;
};

void PrintTo(const DemoCase &demoCase, std::ostream *out) { *out << demoCase.filter; }

// GlimraDemo already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class GlimraDemoFilters : public GlimraDemo, public ::testing::WithParamInterface<DemoCase> {};

TEST_P(GlimraDemoFilters, WritesAPngOfTheInputSize)
{
    std::vector<std::string> arguments{"--library", GLIMRA_LIBRARY_PATH, GetParam().filter, input(),
                                       output()};
    arguments.insert(arguments.end(), GetParam().parameters.begin(), GetParam().parameters.end());
    const DemoRun result = run(arguments);
    ASSERT_EQ(result.status, 0) << result.output;
    const QImage picture(QString::fromStdString(output().string()));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(64, 48));
}

INSTANTIATE_TEST_SUITE_P(Glimra, GlimraDemoFilters,
                         ::testing::Values(DemoCase{"sobel", {}}, DemoCase{"canny", {"40", "120"}},
                                           DemoCase{"dist-transform", {"100"}},
                                           DemoCase{"contours", {"100", "1", "1", "2"}},
                                           DemoCase{"hough-circles", {}},
                                           DemoCase{"hough-lines", {}},
                                           DemoCase{"log-polar", {"32", "24", "12.5", "1"}},
                                           DemoCase{"filterCvLogPolar", {}}),
                         [](const auto &info) {
                             // gtest does not accept dashes in test names, so "dist-transform"
                             // becomes "disttransform".
                             std::string name = info.param.filter;
                             std::erase(name, '-');
                             return name;
                         });

TEST_F(GlimraDemo, FindsTheLibraryBesideItselfAndShowsTheResultOpaque)
{
    // Contours put 0 into every alpha byte; the default output is opaque.
    const DemoRun result = run({"contours", input(), output()});
    ASSERT_EQ(result.status, 0) << result.output;
    const QImage picture(QString::fromStdString(output().string()));
    // Outside the block the contour picture is 0 in all four bytes, so opaque black here shows
    // that alpha was replaced.
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(20, 20).alpha(), 255);
    EXPECT_NE(picture.pixelColor(20, 20), QColor(Qt::black));
}

TEST_F(GlimraDemo, KeepAlphaWritesTheAlphaByteAsProduced)
{
    const DemoRun result = run({"--keep-alpha", "contours", input(), output()});
    ASSERT_EQ(result.status, 0) << result.output;
    const QImage picture(QString::fromStdString(output().string()));
    // The same pixel as in the test above, now with the 0 that the contour filter wrote.
    EXPECT_EQ(picture.pixelColor(20, 20).alpha(), 0);
}

TEST_F(GlimraDemo, HelpDescribesUsageAndEveryFilter)
{
    const DemoRun result = run({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.output.find("Usage: glimra-demo"), std::string::npos);
    for (const char *name : {"sobel", "canny", "dist-transform", "contours", "hough-circles",
                             "hough-lines", "log-polar", "magnitude"})
        EXPECT_NE(result.output.find(name), std::string::npos) << name;
}

// Status 2 is for a command line that makes no sense, 1 for a well-formed one whose picture or
// library cannot be loaded.
struct BadRun {
    const char *name;
    std::vector<std::string> arguments; // "IN" and "OUT" stand for the test files
    int status;
};

void PrintTo(const BadRun &badRun, std::ostream *out) { *out << badRun.name; }

class GlimraDemoErrors : public GlimraDemo, public ::testing::WithParamInterface<BadRun> {};

TEST_P(GlimraDemoErrors, FailWithAMessageAndWriteNothing)
{
    std::vector<std::string> arguments;
    // The real paths exist only once SetUp has run, while the parameter list is built before that,
    // so the placeholders are replaced here.
    for (const std::string &argument : GetParam().arguments)
        arguments.push_back(argument == "IN"    ? input().string()
                            : argument == "OUT" ? output().string()
                                                : argument);
    const DemoRun result = run(arguments);
    EXPECT_EQ(result.status, GetParam().status) << result.output;
    EXPECT_NE(result.output.find("glimra-demo: "), std::string::npos) << result.output;
    // SetUp removed any old output, so a file found here would come from this run.
    EXPECT_FALSE(fs::exists(output()));
}

// 4294967296 is 2 to the power 32: cut down to 32 bits it would become 0 and pass as a valid
// threshold, so it must be refused while parsing.
INSTANTIATE_TEST_SUITE_P(
    Glimra, GlimraDemoErrors,
    ::testing::Values(BadRun{"NoArguments", {}, 2},
                      BadRun{"UnknownFilter", {"blur", "IN", "OUT"}, 2},
                      BadRun{"TooManyParameters", {"canny", "IN", "OUT", "1", "2", "3"}, 2},
                      BadRun{"NotANumber", {"dist-transform", "IN", "OUT", "ten"}, 2},
                      BadRun{"IntegerOutOfRange", {"canny", "IN", "OUT", "4294967296"}, 2},
                      BadRun{"UnknownOption", {"--fast", "sobel", "IN", "OUT"}, 2},
                      BadRun{"MissingPicture", {"sobel", "/nonexistent/in.png", "OUT"}, 1},
                      BadRun{"MissingLibrary",
                             {"--library", "/nonexistent/libglimra.so", "sobel", "IN", "OUT"},
                             1}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
