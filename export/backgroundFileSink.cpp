#include "backgroundFileSink.h"

#include <fcntl.h>
#include <utility>

namespace {

// Large enough that the calls cost nothing, small enough to keep the disk busy.
constexpr off_t kWritebackStep = off_t(32) << 20;

} // namespace

BackgroundFileSink::BackgroundFileSink(int fd, std::string path)
    : m_fd(fd), m_file(fd, std::move(path)), m_thread([this] { run(); })
{}

BackgroundFileSink::~BackgroundFileSink()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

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
    finish();
    {
        std::lock_guard lock(m_mutex);
        m_data = data, m_size = size, m_pending = true;
    }
    m_changed.notify_all();
}

void BackgroundFileSink::finish()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_pending; });
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
}

void BackgroundFileSink::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_pending || m_stop; });
        if (!m_pending)
            return;
        const char *data = m_data;
        const std::size_t size = m_size;
        lock.unlock();
        std::exception_ptr failure;
        try {
            m_file.write(data, size);
            written(size);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        m_failure = failure;
        m_pending = false;
        m_changed.notify_all();
    }
}
