// What vardelo-export does around the files it writes: names that clash,
// links and special files in the way, signals mid-export, long names.
#include "cliFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// Handed to posix_spawn in CliSignal::start so that the child gets this process's environment.
extern char **environ;

namespace {

// The first sample is 10, so an OBJ made from this map in pixel units begins with "v 0 0 10", the
// line the tests below look for.
const std::vector<std::uint8_t> kGrey2x2{10, 20, 30, 40};

// One command line that must be refused, with the file names its error message has to quote.
struct ClashCase {
    const char *name;
    std::string arguments;
    std::vector<std::string> named; // all of them in the message
};

void PrintTo(const ClashCase &c, std::ostream *os) { *os << c.arguments; }

class CliClash : public Cli, public testing::WithParamInterface<ClashCase> {};

} // namespace

TEST_P(CliClash, IsRefusedBeforeAnythingIsWritten)
{
    writePgm("first.pgm", 2, 2, kGrey2x2);
    writePgm("scan.pgm", 2, 2, kGrey2x2);
    writePgm("scan.ppm", 2, 2, {50, 60, 70, 80}); // a PGM under another extension
    fs::create_directory(folder / "maps");
    // A relative link target is resolved from the folder that holds the link, hence the "../".
    fs::create_symlink("../scan.pgm", folder / "maps" / "alias.pgm");
    // A hard link has a path of its own and nothing to resolve, so only the identity of the file
    // shows that it is the input.
    fs::create_hard_link(folder / "scan.pgm", folder / "copy.pgm");
    fs::create_symlink("scan.pgm", folder / "link.obj");
    // Listed after the setup, so that any later difference comes from the program.
    const std::vector<std::string> before = names();
    const std::string scan = read(path("scan.pgm"));

    const Outcome r = run(GetParam().arguments);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.out, "");
    for (const std::string &name : GetParam().named)
        EXPECT_NE(r.err.find("\"" + name + "\""), std::string::npos) << name << " in " << r.err;
    EXPECT_EQ(names(), before);
    // The list of names would not change if the input were overwritten in place, so its bytes are
    // compared too.
    EXPECT_EQ(read(path("scan.pgm")), scan);
}

// In the first case scan.pgm and scan.ppm both lead to scan.obj. The last case does the same
// through a detour by way of maps, a folder the setup has to create for that path to resolve.
INSTANTIATE_TEST_SUITE_P(
    Names, CliClash,
    testing::Values(
        // The earlier input's file would be written first: not even that one is.
        ClashCase{
            "twoExtensions", "first.pgm scan.pgm scan.ppm", {"scan.pgm", "scan.ppm", "scan.obj"}},
        ClashCase{"outputIsTheInput", "--output scan.pgm scan.pgm", {"scan.pgm"}},
        ClashCase{"outputLinksToTheInput", "--output link.obj scan.pgm", {"link.obj", "scan.pgm"}},
        ClashCase{
            "outputIsAHardLinkOfTheInput", "--output copy.pgm scan.pgm", {"copy.pgm", "scan.pgm"}},
        // The names differ, the file they name does not.
        ClashCase{"sameFolderOtherSpelling",
                  "scan.pgm ./maps/../scan.ppm",
                  {"scan.pgm", "./maps/../scan.ppm", "scan.obj"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Naming one input twice gives one output from one source, which is no conflict. The link in maps
// leads to the same input, but its model goes next to the link, so the two outputs differ.
TEST_F(Cli, TheSameInputUnderTwoNamesIsNoClash)
{
    writePgm("scan.pgm", 2, 2, kGrey2x2);
    fs::create_directory(folder / "maps");
    fs::create_symlink("../scan.pgm", folder / "maps" / "scan.pgm");
    const Outcome r = run("scan.pgm scan.pgm maps/scan.pgm");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(path("scan.obj")));
    EXPECT_TRUE(fs::exists(path("maps/scan.obj")));
}

TEST_F(Cli, AnOutputThroughASymbolicLinkReplacesTheFileItNames)
{
    writePgm("relief.pgm", 2, 2, kGrey2x2);
    fs::create_directory(folder / "models");
    // The old file gets mode 0640, which differs from the 0644 a new file has under the common
    // umask of 022. The check below can then tell a kept mode from a default one.
    write(path("models/relief.obj"), "earlier");
    ::chmod(path("models/relief.obj").c_str(), 0640);
    fs::create_symlink("models/relief.obj", folder / "latest.obj");

    const Outcome r = run("--output latest.obj relief.pgm");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(folder / "latest.obj"));
    EXPECT_EQ(fs::read_symlink(folder / "latest.obj"), "models/relief.obj");
    // These nine characters are the first vertex line and its carriage return, which shows that
    // the linked file holds the new model.
    EXPECT_EQ(read(path("models/relief.obj")).substr(0, 9), "v 0 0 10\r");
    EXPECT_EQ(fs::status(path("models/relief.obj")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(names(), (std::vector<std::string>{"latest.obj", "models", "relief.pgm"}));
    // names() covers only the scratch folder itself, so the folder of the real file is searched
    // for leftovers separately.
    std::vector<std::string> models;
    for (const auto &entry : fs::directory_iterator(folder / "models"))
        models.push_back(entry.path().filename().string());
    EXPECT_EQ(models, std::vector<std::string>{"relief.obj"});
}

namespace {

struct SpecialFile {
    const char *name;
    std::string target; // in the scratch folder
    const char *kind;
};

void PrintTo(const SpecialFile &c, std::ostream *os) { *os << c.target; }

class CliSpecialOutput : public Cli, public testing::WithParamInterface<SpecialFile> {};

} // namespace

// These refusals exit with 1, whereas clashing names exit with 2.
TEST_P(CliSpecialOutput, IsRefusedAndLeftAsItIs)
{
    writePgm("relief.pgm", 2, 2, kGrey2x2);
    // Opening a FIFO for writing normally waits for a reader, and there is none here. A program
    // that opened it before checking its type would hang the test.
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0644), 0);
    fs::create_symlink("pipe", folder / "pipe.obj");
    // A null device of the test's own: a program that replaced it must not
    // take the machine's /dev/null with it.
    const bool device = ::mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    // Making a device node usually needs special rights. Only the case that uses the node is
    // skipped; the FIFO cases run without it.
    if (GetParam().target == "null" && !device)
        GTEST_SKIP() << "cannot make a device node here";
    const std::vector<std::string> before = names();

    const Outcome r = run("--output " + GetParam().target + " relief.pgm");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("\"" + GetParam().target + "\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(GetParam().kind), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    EXPECT_EQ(names(), before);
    // A regular file put in place under the same name would leave the list of names unchanged, so
    // the file types are checked as well.
    struct stat info;
    ASSERT_EQ(::stat(path("pipe").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    if (device) {
        ASSERT_EQ(::stat(path("null").c_str(), &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, CliSpecialOutput,
                         testing::Values(SpecialFile{"fifo", "pipe", "a FIFO"},
                                         SpecialFile{"linkToAFifo", "pipe.obj", "a FIFO"},
                                         SpecialFile{"characterDevice", "null",
                                                     "a character device"}),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

class CliSignal : public Cli, public testing::WithParamInterface<int> {
protected:
    // Starts the program in the scratch folder, its output thrown away.
    pid_t start(const std::vector<std::string> &arguments)
    {
        // posix_spawn wants pointers to non-const characters but does not write through them. They
        // point into the caller's strings, which outlive the call.
        std::vector<char *> argv{const_cast<char *>(VARDELO_EXPORT_PROGRAM)};
        for (const std::string &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        // The argument list must end with a null pointer.
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // The change of folder happens in the child only, so the test's own working directory
        // stays as it is.
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        pid_t pid = -1;
        // The program is started directly, not through a shell, so the pid belongs to it and the
        // signal reaches it. Errors come back as the return value, not in errno.
        const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return error == 0 ? pid : -1;
    }
    // A name that begins with a dot is taken as the program's temporary file, so a test using this
    // must not create such names itself.
    bool aTemporaryFileExists() const
    {
        for (const std::string &name : names())
            if (name[0] == '.')
                return true;
        return false;
    }
};

} // namespace

TEST_P(CliSignal, RemovesTheTemporaryFileAndEndsWithThatSignal)
{
    const int signal = GetParam();
    // An ASCII STL of about 2 GB: still being written when the signal comes.
    const int side = 2048;
    writePgm("big.pgm", side, side, std::vector<std::uint8_t>(std::size_t(side) * side, 99));
    const pid_t pid = start({"--format", "stl", "big.pgm"});
    // This must stop the test: kill with a pid of -1 would signal every process the user may
    // signal.
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!aTemporaryFileExists() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Recorded before the signal, since the file should be gone afterwards. It is asserted only
    // after waitpid, so a failure does not leave the child running or unreaped.
    const bool seen = aTemporaryFileExists();
    ::kill(pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(seen) << "no temporary file appeared";
    // The program must really die of the signal. Cleaning up and then exiting with a status of its
    // own would fail here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(names(), std::vector<std::string>{"big.pgm"});
}

INSTANTIATE_TEST_SUITE_P(Signals, CliSignal, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGPIPE),
                         [](const auto &info) { return std::string(sigabbrev_np(info.param)); });

namespace {

class CliLongName : public Cli, public testing::WithParamInterface<std::size_t> {};

} // namespace

// The file system allows 255 bytes; the temporary name must fit in them too.
TEST_P(CliLongName, IsWrittenUpToTheFileSystemsLimit)
{
    writePgm("relief.pgm", 2, 2, kGrey2x2);
    // The parameter is the length of the whole name, and ".obj" takes 4 of it: 255 gives 251 times
    // "n" and the suffix.
    const std::string name = std::string(GetParam() - 4, 'n') + ".obj";
    const Outcome r = run("--output " + name + " relief.pgm");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(read(path(name)).substr(0, 9), "v 0 0 10\r");
    EXPECT_EQ(names(), (std::vector<std::string>{name, "relief.pgm"}));
}

// Lengths close to the limit show what a temporary name adds: 5 more bytes would still fit at 247,
// making 252, but not at 251, making 256.
INSTANTIATE_TEST_SUITE_P(Lengths, CliLongName, testing::Values(247u, 248u, 251u, 255u));
