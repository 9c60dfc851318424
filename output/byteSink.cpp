/*
 * Loops over POSIX calls until the kernel has taken every byte, and bounds-checks patches of the
 * in-memory string.
 */
#include "output/byteSink.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

void FileSink::write(const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("Cannot write \"" + m_path + "\": " + std::strerror(errno));
        }
        // After a short write, say 60 of 100 bytes, the next pass offers the remaining 40.
        data += n;
        size -= std::size_t(n);
    }
}

void ByteSink::patch(std::size_t, const char *, std::size_t)
{
    throw std::logic_error("this output cannot rewrite bytes it has taken");
}

void StringSink::patch(std::size_t offset, const char *data, std::size_t size)
{
    // Tested in this order, the subtraction cannot wrap, and there is no sum offset + size to
    // overflow.
    if (offset > bytes.size() || size > bytes.size() - offset)
        throw std::logic_error("a patch past the bytes written");
    bytes.replace(offset, size, data, size);
}

void FileSink::patch(std::size_t offset, const char *data, std::size_t size)
{
    while (size > 0) {
        // pwrite leaves the file position alone, so a later write() still continues after the last
        // one.
        const ssize_t n = ::pwrite(m_fd, data, size, off_t(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("Cannot write \"" + m_path + "\": " + std::strerror(errno));
        }
        data += n;
        offset += std::size_t(n);
        size -= std::size_t(n);
    }
}
