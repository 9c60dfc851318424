// The 3MF writer when zlib cannot get the memory for its state: the failure
// is running out of memory (which the programs report as such), never a
// vague zlib message. zlib's deflateInit2_ is replaced in this program; it
// fails while failDeflateStarts is set and is zlib's own otherwise.
#include "output/byteSink.h"
#include "threemf/threeMfWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <new>
#include <zlib.h>

namespace {
std::atomic<bool> failDeflateStarts{false};
}

extern "C" int deflateInit2_(z_streamp stream, int level, int method, int windowBits, int memLevel,
                             int strategy, const char *version, int size)
{
    if (failDeflateStarts)
        return Z_MEM_ERROR;
    using Start = int (*)(z_streamp, int, int, int, int, int, const char *, int);
    static const auto real = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "deflateInit2_"));
    return real(stream, level, method, windowBits, memLevel, strategy, version, size);
}

namespace {

TriangleMesh tetrahedron()
{
    TriangleMesh mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    mesh.triangles = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    return mesh;
}

TEST(DeflateMemory, AFailedDeflateStartIsRunningOutOfMemory)
{
    StringSink written;
    writeThreeMf(tetrahedron(), written, {}, 1); // zlib's own start works here
    EXPECT_FALSE(written.bytes.empty());

    failDeflateStarts = true;
    StringSink sink;
    EXPECT_THROW(writeThreeMf(tetrahedron(), sink, {}, 2), std::bad_alloc);
    failDeflateStarts = false;
}

} // namespace
