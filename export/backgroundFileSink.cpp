/*
 * Writes blocks to a file, either directly or on a worker thread.
 */
#include "backgroundFileSink.h"

#include <utility>

BackgroundFileSink::BackgroundFileSink(int fd, std::string path) : m_file(fd, std::move(path)) {}

void BackgroundFileSink::write(const char *data, std::size_t size)
{
    // Waits for a started block, so the bytes keep their order.
    finish();
    m_file.write(data, size);
}

void BackgroundFileSink::start(const char *data, std::size_t size)
{
    // Only the pointer is captured, so data must stay alive and unchanged until finish().
    m_writer.start([this, data, size] { m_file.write(data, size); });
}

void BackgroundFileSink::finish() { m_writer.finish(); }
