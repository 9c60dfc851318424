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
        data += n;
        size -= std::size_t(n);
    }
}
