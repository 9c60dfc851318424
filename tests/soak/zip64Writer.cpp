// Writes a zip package whose streamed entry passes 4 GiB, then a small
// stored entry past that point, so its sizes, the entry's offset and the
// directory's position all need ZIP64 fields. The streamed entry's pieces
// are deflate's stored blocks of pseudo-random bytes, so the file on disk
// is as large as the entry.
//   zip64_soak_writer PATH GIB
#include "output/byteSink.h"
#include "output/outputBuffer.h"
#include "threemf/zipPackage.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t kPiece = 8u << 20;

// One piece as raw deflate: stored blocks, ended by a sync flush so pieces
// concatenate, or by the stream's end for the last one.
std::string deflatedPiece(const std::string &text, bool last)
{
    z_stream z{};
    if (deflateInit2(&z, 0, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib cannot start");
    std::string out(deflateBound(&z, uLong(text.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    if (result != (last ? Z_STREAM_END : Z_OK) || z.avail_in != 0)
        throw std::runtime_error("zlib could not deflate a piece");
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PATH GIB\n", argv[0]);
        return 2;
    }
    try {
        const std::string path = argv[1];
        const std::uint64_t total = std::stoull(argv[2]) << 30;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            throw std::runtime_error("cannot create " + path);
        std::string text(kPiece, '\0');
        std::mt19937_64 random(11);
        for (std::size_t i = 0; i + 8 <= text.size(); i += 8) {
            const std::uint64_t value = random();
            text.replace(i, 8, reinterpret_cast<const char *>(&value), 8);
        }
        const std::string middle = deflatedPiece(text, false), last = deflatedPiece(text, true);
        const auto crc = std::uint32_t(
            crc32(0, reinterpret_cast<const Bytef *>(text.data()), uInt(text.size())));
        FileSink file(fd, path);
        OutputBuffer out(file);
        ZipPackage zip(out);
        zip.addStored("first.txt", "stored before the large entry\n");
        zip.beginDeflated("large.bin", total + total / 64);
        const std::uint64_t pieces = (total + kPiece - 1) / kPiece;
        for (std::uint64_t k = 0; k < pieces; ++k)
            zip.addPiece(k + 1 == pieces ? last : middle, crc, text.size());
        zip.endDeflated();
        zip.addStored("after.txt", "stored past the large entry\n");
        zip.finish();
        out.flush();
        if (::close(fd) != 0)
            throw std::runtime_error("cannot close " + path);
        std::printf("%llu pieces of %zu bytes\n", static_cast<unsigned long long>(pieces), kPiece);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "zip64_soak_writer: %s\n", error.what());
        return 1;
    }
    return 0;
}
