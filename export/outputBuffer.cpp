#include "outputBuffer.h"

#include <algorithm>
#include <cstring>

OutputBuffer::OutputBuffer(ByteSink &sink, std::size_t capacity)
    : m_sink(sink)
{
    capacity = std::max(capacity, kMaxRoom);
    // The slack behind the end lets hot loops copy fixed-size blocks that
    // run past what they commit.
    m_storage.reset(new char[capacity + kMaxRoom]);
    m_begin = m_cursor = m_storage.get();
    m_end = m_begin + capacity;
}

void OutputBuffer::append(const char *data, std::size_t size)
{
    while (size > 0) {
        if (m_cursor == m_end)
            flush();
        const std::size_t n = std::min(size, std::size_t(m_end - m_cursor));
        std::memcpy(m_cursor, data, n);
        m_cursor += n, data += n, size -= n;
    }
}

void OutputBuffer::flush()
{
    if (m_cursor != m_begin)
        m_sink.write(m_begin, std::size_t(m_cursor - m_begin));
    m_cursor = m_begin;
}
