/*
 * Checks that an export either replaces its target whole or leaves it as it was, with no temporary
 * file behind. The format writers and writeFileAtomically run in a scratch folder while the tests
 * provoke failures: a file size limit, missing folders, links, special files, long names and
 * signals. A created callback marks the moment between opening the temporary file and writing its
 * bytes. Further down, umask, fsync and fdatasync are defined anew for the whole program; they
 * count or log calls in globals that a test must set before its write and read after it.
 */
#include "output/atomicFile.h"
#include "adaptive/adaptiveMesher.h"
#include "exportFixtures.h"
#include "gltf/glbWriter.h"
#include "obj/objWriter.h"
#include "output/outputBuffer.h"
#include "output/temporaryFiles.h"
#include "ply/plyWriter.h"
#include "stl/stlAsciiWriter.h"
#include "stl/stlBinaryWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/scratchFolder.h"

namespace fs = std::filesystem;

namespace {

// Makes the system refuse file growth past limit bytes, as a full disk would.
class FileSizeLimit {
public:
    // The limit holds for the whole process, so an object of this class should live just as long
    // as the write under test.
    explicit FileSizeLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // By default SIGXFSZ ends the process. Once it is ignored, a write past the limit fails
        // with EFBIG instead, which the writer can report. This comes before the limit is lowered.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        // Lowering the soft limit alone lets the destructor raise it again without privileges; a
        // lowered hard limit could not be undone by an ordinary user.
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Undoes the steps in reverse: the limit goes first, so that the signal's old action is not
    // back while the low limit still holds.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved;
    // The action SIGXFSZ had before, as std::signal returned it.
    void (*m_handler)(int);
};

// The values index the table in nameOf, so both lists must keep the same order. The two Mesh
// formats send an adaptive mesh through the PLY and GLB writers, in place of the height field
// itself.
enum class Format { Obj, StlAscii, StlBinary, Ply, Glb, MeshPly, MeshGlb };

const char *nameOf(Format format)
{
    const char *const names[] = {"Obj", "StlAscii", "StlBinary", "Ply",
                                 "Glb", "MeshPly",  "MeshGlb"};
    return names[int(format)];
}

void PrintTo(Format format, std::ostream *os) { *os << nameOf(format); }

// Writes the map through the file writer of one format. The STL writers get empty tables along
// with the map and fill them on the way; the comparison with the bytes in memory depends on that.
void exportTo(Format format, const HeightField &map, const std::string &path,
              const ExportEvents &events = {})
{
    GridTables tables;
    switch (format) {
    case Format::Obj: writeObjFile(map, path, events); break;
    case Format::StlAscii: writeStlAsciiFile(tables, map, path, events); break;
    case Format::StlBinary: writeStlBinaryFile(tables, map, path, events); break;
    case Format::Ply: writePlyFile(map, "relief.png", path, events); break;
    case Format::Glb: writeGlbFile(map, {}, path, events); break;
    case Format::MeshPly:
        writePlyFile(meshAdaptive(map, {}), {}, "relief.png", path, events);
        break;
    case Format::MeshGlb: writeGlbFile(meshAdaptive(map, {}), {}, {}, path, events); break;
    }
}

// Returns what a std::runtime_error says. Any other exception passes through and fails the test,
// and an action that throws nothing yields a text that no expected message matches.
std::string messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::runtime_error &error) {
        return error.what();
    }
    return "(nothing thrown)";
}

} // namespace

class FileWriters : public ScratchFolder, public testing::WithParamInterface<Format> {};

// Replacing a file by renaming a new one over it would lose the old mode unless the writer carried
// it over. Mode 0640 shows this, since a new file under the common mask 022 would get 0644.
TEST_P(FileWriters, ReplaceAnEarlierFileAndKeepItsPermissions)
{
    const std::string target = path("relief.out");
    write(target, "earlier");
    ::chmod(target.c_str(), 0640);
    bool created = false;
    exportTo(GetParam(), map2x2(), target, {[&] { created = true; }, {}});
    EXPECT_TRUE(created);
    EXPECT_EQ(names(), std::vector<std::string>{"relief.out"});
    EXPECT_NE(read(target), "earlier");
    struct stat info;
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// Large enough that the file takes several blocks, written in the background.
TEST_P(FileWriters, WriteTheSameBytesAsIntoMemory)
{
    const HeightField map = roughMap(600, 400);
    const std::string target = path("rough.out");
    exportTo(GetParam(), map, target);
    StringSink memory;
    GridTables tables;
    FillGridTables(tables, map);
    // Each case must mirror its counterpart in exportTo, with the same options and names. The
    // ASCII STL writer is given the target path here too, because the file version receives it and
    // the bytes have to agree.
    switch (GetParam()) {
    case Format::Obj: writeObj(map, memory); break;
    case Format::StlAscii: writeStlAscii(tables, target, memory); break;
    case Format::StlBinary: writeStlBinary(tables, memory); break;
    case Format::Ply: writePly(map, "relief.png", memory); break;
    case Format::Glb: writeGlb(map, {}, memory); break;
    case Format::MeshPly: writePly(meshAdaptive(map, {}), {}, "relief.png", memory); break;
    case Format::MeshGlb: writeGlb(meshAdaptive(map, {}), {}, {}, memory); break;
    }
    // Guards the test's own purpose: output of two buffers or less would not show that several
    // blocks arrive in order.
    ASSERT_GT(memory.bytes.size(), 2 * OutputBuffer::kDefaultCapacity);
    // Compares inside EXPECT_TRUE so that a mismatch does not print both files in full.
    EXPECT_TRUE(read(target) == memory.bytes);
}

TEST_P(FileWriters, AFailedWriteLeavesTheEarlierFileAndNoTemporary)
{
    const std::string target = path("relief.out");
    write(target, "earlier");
    std::string message;
    {
        // The rough map of 40,000 samples is there to push the output past 4096 bytes. The block
        // ends before the expectations, so the limit no longer applies to anything the test
        // program writes while reporting.
        FileSizeLimit limit(4096);
        message = messageOf([&] { exportTo(GetParam(), roughMap(200, 200), target); });
    }
    EXPECT_NE(message.find(target), std::string::npos) << message;
    EXPECT_NE(message.find(std::strerror(EFBIG)), std::string::npos) << message;
    EXPECT_EQ(read(target), "earlier");
    EXPECT_EQ(names(), std::vector<std::string>{"relief.out"});
}

// The writer must neither create the folder nor call the created event, so a caller that prints
// progress from that event stays silent when the target cannot be opened.
TEST_P(FileWriters, AMissingFolderIsReportedBeforeAnythingStarts)
{
    const std::string target = path("missing/relief.out");
    bool created = false;
    const std::string message = messageOf([&] {
        exportTo(GetParam(), map2x2(), target, {[&] { created = true; }, {}});
    });
    EXPECT_EQ(message, "Cannot write \"" + target + "\": " + std::strerror(ENOENT));
    EXPECT_FALSE(created);
    EXPECT_TRUE(names().empty());
}

// The reason in the message is left open and just the path is checked, as the failure may come
// from different steps. The folder must survive with no temporary file beside it.
TEST_P(FileWriters, AFolderInTheWayIsLeftAlone)
{
    const std::string target = path("relief.out");
    fs::create_directory(target);
    const std::string message = messageOf([&] { exportTo(GetParam(), map2x2(), target); });
    EXPECT_NE(message.find(target), std::string::npos) << message;
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(names(), std::vector<std::string>{"relief.out"});
}

std::string formatName(const testing::TestParamInfo<Format> &info) { return nameOf(info.param); }

INSTANTIATE_TEST_SUITE_P(Formats, FileWriters,
                         testing::Values(Format::Obj, Format::StlAscii, Format::StlBinary,
                                         Format::Ply, Format::Glb, Format::MeshPly,
                                         Format::MeshGlb),
                         formatName);

// An exception from the body reaches the caller with its own text, without the "Cannot write" lead
// that the system's errors get.
TEST_F(ScratchFolder, AnAbortedBodyRemovesItsTemporaryFile)
{
    const std::string target = path("relief.obj");
    write(target, "earlier");
    const std::string message = messageOf([&] {
        writeFileAtomically(target, {}, [](ByteSink &sink) {
            sink.write("partial", 7);
            throw std::runtime_error("stopped half way");
        });
    });
    EXPECT_EQ(message, "stopped half way");
    EXPECT_EQ(read(target), "earlier");
    EXPECT_EQ(names(), std::vector<std::string>{"relief.obj"});
}

TEST_F(ScratchFolder, TheCreatedEventComesBeforeTheBytes)
{
    const std::string target = path("relief.obj");
    std::vector<std::string> order;
    writeFileAtomically(
        target, [&] { order.push_back("created"); },
        [&](ByteSink &sink) {
            order.push_back("body");
            sink.write("x", 1);
        });
    EXPECT_EQ(order, (std::vector<std::string>{"created", "body"}));
    EXPECT_EQ(read(target), "x");
}

// The format counts triangles in 32 bits. With two per cell, 65536 by 32770 samples give 65535 *
// 32769 * 2 = 4,295,032,830, just above the largest count of 4,294,967,295. One row fewer would
// give 4,294,901,760 and fit.
TEST_F(ScratchFolder, ABinaryCountBeyond32BitsIsRefusedBeforeTheFileIsCreated)
{
    // Only the size is read before the refusal, so the heights may stay empty.
    HeightField huge{65536, 32770, {}};
    GridTables tables;
    // Fills the tables from a small map first. Its 4 vertices must still be there at the end,
    // which shows that the refusal came before the tables were rebuilt for the huge map.
    FillGridTables(tables, map2x2());
    const std::string target = path("huge_bin.stl");
    EXPECT_NE(messageOf([&] {
                  writeStlBinaryFile(tables, huge, target);
              }).find("more than a binary STL file can count"),
              std::string::npos);
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(tables.vertices.size(), 4u);
}

// 65536 * 65537 is 4,295,032,832 pixels, 65536 more than the 4,294,967,296 values a 32-bit index
// has. Both writers share the created flag, so it stays false just if neither of them got as far
// as opening a file.
TEST_F(ScratchFolder, PlyAndGlbPastTheirCountsAreRefusedBeforeTheFileIsCreated)
{
    // More pixels than 32-bit indices name; the heights are never read.
    const HeightField huge{65536, 65537, {}};
    const std::string target = path("huge");
    bool created = false;
    const ExportEvents events{[&] { created = true; }, {}};
    EXPECT_NE(messageOf([&] {
                  writePlyFile(huge, "huge.png", target, events);
              }).find("more than a PLY file's 32-bit indices can name"),
              std::string::npos);
    EXPECT_NE(messageOf([&] {
                  writeGlbFile(huge, {}, target, events);
              }).find("more than a GLB file can hold"),
              std::string::npos);
    EXPECT_FALSE(created);
    EXPECT_TRUE(names().empty());
}

// The calls below replace the C library's in this test program, so the
// tests see what the writer asks of the system.
namespace {

// Atomic because a writer's background thread could call umask as well as the test's own thread.
std::atomic<int> umaskCalls{0};

// Each sync while logging: what was synced, and the target's bytes then.
struct SyncEvent {
    // The call and the kind of descriptor, such as "fsync folder".
    std::string what;
    std::string targetBytes;
    bool operator==(const SyncEvent &) const = default;
};
std::vector<SyncEvent> syncLog;
// Logging is on while this is not empty. A test sets it after preparing its files and clears it
// after the write, so that other tests leave no entries.
std::string loggedTarget;

// Records a sync before it is carried out. The descriptor tells whether a file or a folder is
// synced, while the target is read by its path: its bytes are the earlier ones until the rename
// and the new ones after it, which dates each sync against the rename.
void logSync(const char *call, int fd)
{
    if (loggedTarget.empty())
        return;
    struct stat info;
    ::fstat(fd, &info);
    std::ifstream in(loggedTarget, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    syncLog.push_back(
        {std::string(call) + (S_ISDIR(info.st_mode) ? " folder" : " file"), bytes.str()});
}

// Goes straight to the kernel, past the counting umask below, so a test can change the mask
// without being counted. Returns the mask that was set before.
mode_t setMask(mode_t mask) { return mode_t(::syscall(SYS_umask, mask)); }

} // namespace

// Counts the call and then does the real work, so code that does use umask still behaves as usual.
extern "C" mode_t umask(mode_t mask) noexcept
{
    ++umaskCalls;
    return setMask(mask);
}

// The system call sets errno and returns -1 on failure as the library's function does, so callers
// notice no difference.
extern "C" int fsync(int fd)
{
    logSync("fsync", fd);
    return int(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd)
{
    logSync("fdatasync", fd);
    return int(::syscall(SYS_fdatasync, fd));
}

// Without the first sync, a crash could leave the new name on a file whose bytes never reached the
// disk; without the second, the rename itself could be lost. The expected log fixes both the order
// and the target's contents at each step.
TEST_F(ScratchFolder, TheBytesReachTheDiskBeforeTheRenameAndTheFolderAfterIt)
{
    const std::string target = path("relief.obj");
    write(target, "earlier");
    loggedTarget = target;
    syncLog.clear();
    writeFileAtomically(target, {}, [](ByteSink &sink) { sink.write("new", 3); });
    loggedTarget.clear();
    EXPECT_EQ(syncLog,
              (std::vector<SyncEvent>{{"fdatasync file", "earlier"}, {"fsync folder", "new"}}));
}

namespace {

class NewFileMode : public ScratchFolder, public testing::WithParamInterface<mode_t> {};

} // namespace

// The mask is the caller's to set; other threads create files meanwhile.
TEST_P(NewFileMode, IsNarrowedByTheUmaskWhichNeverChanges)
{
    const mode_t saved = setMask(GetParam());
    umaskCalls = 0;
    writeFileAtomically(path("new.obj"), {}, [](ByteSink &sink) { sink.write("x", 1); });
    const int calls = umaskCalls;
    // Restored before any assertion, since a failing ASSERT returns at once and would leave the
    // changed mask to later tests.
    setMask(saved);
    EXPECT_EQ(calls, 0);
    struct stat info;
    ASSERT_EQ(::stat(path("new.obj").c_str(), &info), 0);
    // For mask 027 this gives 0666 & ~027 = 0640, and for 077 it gives 0600.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~GetParam());
}

INSTANTIATE_TEST_SUITE_P(Masks, NewFileMode,
                         testing::Values(mode_t(0), mode_t(022), mode_t(027), mode_t(077)));

namespace {

struct LinkCase {
    const char *name;
    // Link paths are relative to the scratch folder, but what a link names is relative to the
    // folder the link lies in.
    std::vector<std::pair<std::string, std::string>> links; // link, what it names
    std::string written;                                    // the file that gets the bytes
    bool existed;
};

void PrintTo(const LinkCase &c, std::ostream *os) { *os << c.name; }

class ThroughLinks : public ScratchFolder, public testing::WithParamInterface<LinkCase> {
protected:
    // Searches the subfolders too, because the temporary file may be made beside the real file in
    // models rather than beside the link. Temporary names begin with a dot.
    std::vector<std::string> hiddenNames() const
    {
        std::vector<std::string> hidden;
        for (const auto &entry : fs::recursive_directory_iterator(folder))
            if (entry.path().filename().string()[0] == '.')
                hidden.push_back(entry.path().string());
        return hidden;
    }
};

} // namespace

TEST_P(ThroughLinks, TheNamedFileIsReplacedAndTheLinksStay)
{
    const LinkCase &c = GetParam();
    // The folder comes first, as both the earlier file and one of the chain's links lie in it.
    fs::create_directory(folder / "models");
    if (c.existed)
        write(path(c.written), "earlier");
    for (const auto &[link, to] : c.links)
        fs::create_symlink(to, folder / link);
    writeFileAtomically(path("out.obj"), {}, [](ByteSink &sink) { sink.write("new", 3); });
    EXPECT_EQ(read(path(c.written)), "new");
    for (const auto &[link, to] : c.links) {
        EXPECT_TRUE(fs::is_symlink(folder / link)) << link;
        // The link's text must be unchanged to the letter, so a relative link may not come back as
        // an absolute one.
        EXPECT_EQ(fs::read_symlink(folder / link).string(), to);
    }
    EXPECT_TRUE(hiddenNames().empty());
}

// In the chain, out.obj leads to models/step.obj, whose "real.obj" counts from models and so means
// models/real.obj. Resolving it from the scratch folder would put the bytes in the wrong place.
// The dangling case must create the file that its link names.
INSTANTIATE_TEST_SUITE_P(
    Links, ThroughLinks,
    testing::Values(LinkCase{"relative", {{"out.obj", "models/real.obj"}}, "models/real.obj", true},
                    LinkCase{
                        "dangling", {{"out.obj", "models/real.obj"}}, "models/real.obj", false},
                    LinkCase{"chain",
                             {{"out.obj", "models/step.obj"}, {"models/step.obj", "real.obj"}},
                             "models/real.obj",
                             true},
                    LinkCase{"throughALinkedFolder",
                             {{"linked", "models"}, {"out.obj", "linked/real.obj"}},
                             "models/real.obj",
                             true}),
    [](const auto &info) { return std::string(info.param.name); });

// An absolute link replaces the path so far instead of being joined to the link's folder. Its file
// does not exist yet and is created by the write.
TEST_F(ScratchFolder, AnAbsoluteLinkIsFollowed)
{
    fs::create_directory(folder / "models");
    fs::create_symlink(path("models/real.obj"), folder / "out.obj");
    writeFileAtomically(path("out.obj"), {}, [](ByteSink &sink) { sink.write("new", 3); });
    EXPECT_EQ(read(path("models/real.obj")), "new");
    EXPECT_TRUE(fs::is_symlink(folder / "out.obj"));
}

// Following a to b and back would never end, so the writer has to give up with the system's own
// error for it and leave both links in place.
TEST_F(ScratchFolder, ALinkLoopIsReportedAsOne)
{
    fs::create_symlink("b", folder / "a");
    fs::create_symlink("a", folder / "b");
    EXPECT_EQ(messageOf([&] { writeFileAtomically(path("a"), {}, [](ByteSink &) {}); }),
              "Cannot write \"" + path("a") + "\": " + std::strerror(ELOOP));
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
}

namespace {

struct SpecialTarget {
    const char *name;
    std::string target; // in the scratch folder
    // The words in the message, article included.
    const char *kind;
};

void PrintTo(const SpecialTarget &c, std::ostream *os) { *os << c.target; }

class SpecialTargets : public ScratchFolder, public testing::WithParamInterface<SpecialTarget> {};

} // namespace

TEST_P(SpecialTargets, AreRefusedBeforeAnythingIsCreated)
{
    // Opening a FIFO for writing normally waits for a reader, so a writer that did not check the
    // type first could hang here.
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0644), 0);
    fs::create_symlink("pipe", folder / "pipe.obj");
    // A null device of the test's own: a writer that replaced it must not
    // take the machine's /dev/null with it.
    const bool device = ::mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    // Making a device node usually needs privileges. Without them the device case is skipped,
    // while the FIFO cases still run and expect no "null" in the folder.
    if (GetParam().target == "null" && !device)
        GTEST_SKIP() << "cannot make a device node here";
    const std::string target = path(GetParam().target);
    bool created = false;
    const std::string message = messageOf([&] {
        writeFileAtomically(
            target, [&] { created = true; }, [](ByteSink &) {});
    });
    // The message names the path the caller gave, so for pipe.obj it shows the link and not the
    // pipe behind it.
    EXPECT_EQ(message, "Cannot write \"" + target + "\": it is " + GetParam().kind +
                           ", not a regular file, and is left as it is");
    EXPECT_FALSE(created);
    EXPECT_EQ(fs::status(path("pipe")).type(), fs::file_type::fifo);
    if (device) {
        EXPECT_EQ(names(), (std::vector<std::string>{"null", "pipe", "pipe.obj"}));
        EXPECT_EQ(fs::status(path("null")).type(), fs::file_type::character);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SpecialTargets,
                         testing::Values(SpecialTarget{"fifo", "pipe", "a FIFO"},
                                         SpecialTarget{"linkToAFifo", "pipe.obj", "a FIFO"},
                                         SpecialTarget{"characterDevice", "null",
                                                       "a character device"}),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

class LongNames : public ScratchFolder, public testing::WithParamInterface<std::string> {};

// lead, then piece times over, then tail.
std::string repeated(const char *lead, const char *piece, std::size_t times, const char *tail)
{
    std::string text(lead);
    while (times-- > 0)
        text.append(piece);
    return text.append(tail);
}

} // namespace

TEST_P(LongNames, FitTheirTemporaryNameWithinTheLimit)
{
    const std::string name = GetParam();
    std::vector<std::string> during;
    // The created callback lists the folder while the temporary file exists and the target does
    // not, so exactly one name is seen.
    writeFileAtomically(
        path(name), [&] { during = names(); }, [](ByteSink &sink) { sink.write("x", 1); });
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0][0], '.');
    // NAME_MAX is 255 on Linux. A name of 247 bytes fits whole, 247 + 8 = 255, and one of 248 has
    // to be shortened. In the name of two-byte characters, 247 bytes would end inside a character,
    // since 123 of them take 246.
    EXPECT_LE(during[0].size(), std::size_t(NAME_MAX));
    EXPECT_EQ(names(), std::vector<std::string>{name});
    EXPECT_EQ(read(path(name)), "x");
}

// 247 bytes leave just room for the temporary name's 8; the UTF-8 names are
// cut at a character boundary.
INSTANTIATE_TEST_SUITE_P(Names, LongNames,
                         testing::Values(std::string(247, 'n'), std::string(248, 'n'),
                                         std::string(255, 'n'), repeated("", "\xc3\xa9", 127, "x"),
                                         repeated("x", "\xe2\x82\xac", 84, "y")));

// Both names are 254 bytes long and differ in their endings alone, which shortening cuts off. The
// inner write runs inside the outer one's body, so both temporary files exist at once and must
// differ in the part added to the name. The inner file is finished first, and the outer one must
// still get its own bytes.
TEST_F(ScratchFolder, LongNamesAlikeInTheirFirstBytesGetTheirOwnTemporaries)
{
    const std::string first = std::string(250, 'n') + ".obj",
                      second = std::string(250, 'n') + ".stl";
    std::vector<std::string> during;
    writeFileAtomically(path(first), {}, [&](ByteSink &outer) {
        writeFileAtomically(
            path(second), [&] { during = names(); }, [](ByteSink &inner) { inner.write("2", 1); });
        outer.write("1", 1);
    });
    EXPECT_EQ(during.size(), 2u);
    EXPECT_EQ(read(path(first)), "1");
    EXPECT_EQ(read(path(second)), "2");
    EXPECT_EQ(names(), (std::vector<std::string>{first, second}));
}

namespace {

struct SignalCase {
    int signal;
    // Whether the process starts with the signal ignored, as nohup does with SIGHUP.
    bool ignoredAtStart;
};

// Prints the short signal name, such as "HUP ignored".
void PrintTo(const SignalCase &c, std::ostream *os)
{
    *os << sigabbrev_np(c.signal) << (c.ignoredAtStart ? " ignored" : "");
}

class SignalDuringAWrite : public ScratchFolder, public testing::WithParamInterface<SignalCase> {};

} // namespace

// In a child process: the signal arrives while the temporary file is open.
TEST_P(SignalDuringAWrite, RemovesTheTemporaryFileThenEndsAsTheSignalWould)
{
    const SignalCase c = GetParam();
    const std::string target = path("relief.obj");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it neither runs the remaining tests nor destroys the
    // fixture, whose folder the parent still has to inspect.
    if (child == 0) {
        if (c.ignoredAtStart)
            std::signal(c.signal, SIG_IGN);
        // Called after the signal may have been set to ignored, because it has to find that
        // setting and respect it.
        removeTemporaryFilesOnSignals();
        // raise returns after the signal has been handled, so it strikes between the first bytes
        // and the rename. If it is ignored, the body simply ends and the file is completed.
        writeFileAtomically(target, {}, [&](ByteSink &sink) {
            sink.write("partial", 7);
            ::raise(c.signal);
        });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.ignoredAtStart) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(names(), std::vector<std::string>{"relief.obj"});
    } else {
        // The child must die of the signal itself and not exit with a code, so that a shell or
        // parent process sees the true cause. WTERMSIG has a meaning just in that case, hence the
        // ASSERT.
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), c.signal);
        // Neither the temporary file nor the target may exist, as the write never reached its
        // rename.
        EXPECT_TRUE(names().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringAWrite,
                         testing::Values(SignalCase{SIGINT, false}, SignalCase{SIGTERM, false},
                                         SignalCase{SIGHUP, false}, SignalCase{SIGPIPE, false},
                                         SignalCase{SIGHUP, true}));

// The paths are registered by name and the test creates no files for them. If forgetting did not
// free a slot, the table would fill up during the loop and the check on the slot number would
// fail, with i telling after how many files.
TEST(TemporaryFileRegistry, ForgottenSlotsAreReused)
{
    // Far more files than the table holds, one after the other.
    for (int i = 0; i < 1000; ++i) {
        const int slot =
            rememberTemporaryFile(std::string("/tmp/.name.").append(std::to_string(i)));
        ASSERT_GE(slot, 0) << i;
        forgetTemporaryFile(slot);
    }
}
