#include "output/backgroundFileSink.h"

#include <fcntl.h>
#include <utility>

namespace {

// Large enough that the calls cost nothing, small enough to keep the disk busy.
constexpr off_t kWritebackStep = off_t(32) << 20;

} // namespace

BackgroundFileSink::BackgroundFileSink(int fd, std::string path)
    : m_fd(fd), m_file(fd, std::move(path))
{}

void BackgroundFileSink::write(const char *data, std::size_t size)
{
    finish();
    m_file.write(data, size);
    written(size);
}

// Starts the writeback without waiting for it; the final sync reports errors.
void BackgroundFileSink::written(std::size_t size)
{
    m_written += off_t(size);
    if (m_written - m_handedOver < kWritebackStep)
        return;
    ::sync_file_range(m_fd, m_handedOver, m_written - m_handedOver, SYNC_FILE_RANGE_WRITE);
    m_handedOver = m_written;
}

void BackgroundFileSink::start(const char *data, std::size_t size)
{
    m_writer.start([this, data, size] {
        m_file.write(data, size);
        written(size);
    });
}

void BackgroundFileSink::finish() { m_writer.finish(); }

void BackgroundFileSink::patch(std::size_t offset, const char *data, std::size_t size)
{
    finish();
    m_file.patch(offset, data, size);
}
