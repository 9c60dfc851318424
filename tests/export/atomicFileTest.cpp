/*
 * Exports height maps in seven formats into a scratch folder and checks that a target file is
 * either replaced as a whole or left as it was. The parameterized tests go through exportTo, which
 * picks the file writer for a Format, and messageOf turns a thrown error into text to compare. The
 * in-memory writers supply the reference bytes for the files on disk. The closing tests call the
 * file writers or writeFileAtomically directly, for a body that throws, the order of events and
 * grids too large for their format.
 */
#include "atomicFile.h"
#include "adaptiveMesher.h"
#include "exportFixtures.h"
#include "glbWriter.h"
#include "objWriter.h"
#include "outputBuffer.h"
#include "plyWriter.h"
#include "stlAsciiWriter.h"
#include "stlBinaryWriter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>

#include "scratchFolder.h"

namespace fs = std::filesystem;

namespace {

// Makes the system refuse file growth past limit bytes, as a full disk would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // By default SIGXFSZ ends the process. Ignoring it before the limit drops makes an
        // oversized write fail with EFBIG instead, which the writers can report.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        // The hard limit stays as it was, so the destructor may raise the soft one again without
        // privileges.
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        // Put back last: while the low limit still holds, the signal has to stay ignored.
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved;
    void (*m_handler)(int);
};

// The order must match the names in nameOf, which is indexed by the enumerator's value. MeshPly
// and MeshGlb run the map through meshAdaptive first and write the resulting mesh.
enum class Format { Obj, StlAscii, StlBinary, Ply, Glb, MeshPly, MeshGlb };

const char *nameOf(Format format)
{
    const char *const names[] = {"Obj", "StlAscii", "StlBinary", "Ply",
                                 "Glb", "MeshPly",  "MeshGlb"};
    return names[int(format)];
}

void PrintTo(Format format, std::ostream *os) { *os << nameOf(format); }

// A new format needs a case here, one in the in-memory switch below, a name in nameOf and an entry
// in the instantiated values.
void exportTo(Format format, const HeightField &map, const std::string &path,
              const ExportEvents &events = {})
{
    // Starts empty; the STL writers fill it from the map themselves.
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

// Catches std::runtime_error and what derives from it; another exception type escapes and fails
// the test. If nothing is thrown, the fallback text makes the caller's comparison fail with a
// readable reason.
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

TEST_P(FileWriters, ReplaceAnEarlierFileAndKeepItsPermissions)
{
    const std::string target = path("relief.out");
    write(target, "earlier");
    ::chmod(target.c_str(), 0640);
    bool created = false;
    // The first event is the one fired on creation; the second stays empty.
    exportTo(GetParam(), map2x2(), target, {[&] { created = true; }, {}});
    EXPECT_TRUE(created);
    // A temporary file left behind would show up here as a second name.
    EXPECT_EQ(names(), std::vector<std::string>{"relief.out"});
    EXPECT_NE(read(target), "earlier");
    struct stat info;
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask drops the file type bits. A new file under the common umask 022 would have 0644, so
    // losing the earlier mode shows.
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
    switch (GetParam()) {
    case Format::Obj: writeObj(map, memory); break;
    // The ASCII writer puts the name it is given into its solid line, and the file writer uses the
    // path there, so the same path is passed to get equal bytes.
    case Format::StlAscii: writeStlAscii(tables, target, memory); break;
    case Format::StlBinary: writeStlBinary(tables, memory); break;
    case Format::Ply: writePly(map, "relief.png", memory); break;
    case Format::Glb: writeGlb(map, {}, memory); break;
    case Format::MeshPly: writePly(meshAdaptive(map, {}), {}, "relief.png", memory); break;
    case Format::MeshGlb: writeGlb(meshAdaptive(map, {}), {}, {}, memory); break;
    }
    // Guards the premise of the test: a smaller file might fit the buffer and not exercise writing
    // block by block.
    ASSERT_GT(memory.bytes.size(), 2 * OutputBuffer::kDefaultCapacity);
    // Compared as a bool, so a mismatch does not print both large byte strings.
    EXPECT_TRUE(read(target) == memory.bytes);
}

TEST_P(FileWriters, AFailedWriteLeavesTheEarlierFileAndNoTemporary)
{
    const std::string target = path("relief.out");
    write(target, "earlier");
    std::string message;
    {
        // The map needs far more than this: as binary STL, 2 * 199 * 199 facets of 50 bytes after
        // 84 bytes make 3960184. The inner scope lifts the limit before the checks run.
        FileSizeLimit limit(4096);
        message = messageOf([&] { exportTo(GetParam(), roughMap(200, 200), target); });
    }
    EXPECT_NE(message.find(target), std::string::npos) << message;
    // The system's reason must reach the message, which also proves that the limit caused the
    // failure.
    EXPECT_NE(message.find(std::strerror(EFBIG)), std::string::npos) << message;
    EXPECT_EQ(read(target), "earlier");
    EXPECT_EQ(names(), std::vector<std::string>{"relief.out"});
}

TEST_P(FileWriters, AMissingFolderIsReportedBeforeAnythingStarts)
{
    const std::string target = path("missing/relief.out");
    bool created = false;
    const std::string message = messageOf([&] {
        exportTo(GetParam(), map2x2(), target, {[&] { created = true; }, {}});
    });
    EXPECT_EQ(message, "Cannot write \"" + target + "\": " + std::strerror(ENOENT));
    // The event must not fire for a file that could not be created.
    EXPECT_FALSE(created);
    EXPECT_TRUE(names().empty());
}

TEST_P(FileWriters, AFolderInTheWayIsLeftAlone)
{
    const std::string target = path("relief.out");
    fs::create_directory(target);
    const std::string message = messageOf([&] { exportTo(GetParam(), map2x2(), target); });
    EXPECT_NE(message.find(target), std::string::npos) << message;
    EXPECT_TRUE(fs::is_directory(target));
    // The one name is the folder itself; a leftover temporary would be a second.
    EXPECT_EQ(names(), std::vector<std::string>{"relief.out"});
}

std::string formatName(const testing::TestParamInfo<Format> &info) { return nameOf(info.param); }

INSTANTIATE_TEST_SUITE_P(Formats, FileWriters,
                         testing::Values(Format::Obj, Format::StlAscii, Format::StlBinary,
                                         Format::Ply, Format::Glb, Format::MeshPly,
                                         Format::MeshGlb),
                         formatName);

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
    // The body's exception must arrive unchanged, without the path added.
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

// The grid has 2 * 65535 * 32769 = 4295032830 triangles, just above the 32-bit maximum of
// 4294967295. One row fewer gives 4294901760, which would still fit.
TEST_F(ScratchFolder, ABinaryCountBeyond32BitsIsRefusedBeforeTheFileIsCreated)
{
    // Only the size is read before the refusal, so the heights may stay empty.
    HeightField huge{65536, 32770, {}};
    GridTables tables;
    FillGridTables(tables, map2x2());
    const std::string target = path("huge_bin.stl");
    EXPECT_NE(messageOf([&] {
                  writeStlBinaryFile(tables, huge, target);
              }).find("more than a binary STL file can count"),
              std::string::npos);
    EXPECT_TRUE(names().empty());
    // The tables still hold the 2 by 2 map, so the refusal must come before they are refilled.
    EXPECT_EQ(tables.vertices.size(), 4u);
}

// 65536 * 65537 is 4295032832 pixels, 65536 more than the 4294967296 values a 32-bit index can
// take.
TEST_F(ScratchFolder, PlyAndGlbPastTheirCountsAreRefusedBeforeTheFileIsCreated)
{
    // More pixels than 32-bit indices name; the heights are never read.
    const HeightField huge{65536, 65537, {}};
    const std::string target = path("huge");
    bool created = false;
    // Shared by both calls, so one check of the flag covers both refusals.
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
