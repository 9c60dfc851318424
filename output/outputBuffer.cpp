/*
 * Bytes gather between m_begin and m_cursor, and handOn passes them to the sink once the header's
 * reserve or append runs out of room. It waits for the sink's previous block first, so the storage
 * it switches to is no longer being read. A writer ends with flush, because the destructor does
 * not hand on bytes still buffered.
 */
#include "output/outputBuffer.h"

#include <algorithm>
#include <cstring>

OutputBuffer::OutputBuffer(ByteSink &sink, std::size_t capacity)
    : m_sink(sink), m_capacity(std::max(capacity, kMaxRoom))
{
    // The slack behind the end lets hot loops copy fixed-size blocks that
    // run past what they commit.
    for (auto &storage : m_storage)
        storage.reset(new char[m_capacity + kMaxRoom]);
    m_begin = m_cursor = m_storage[0].get();
    m_end = m_begin + m_capacity;
}

OutputBuffer::~OutputBuffer()
{
    if (m_inFlight) {
        try {
            m_sink.finish();
        } catch (...) {
        }
    }
}

void OutputBuffer::append(const char *data, std::size_t size)
{
    while (size > 0) {
        if (m_cursor == m_end)
            handOn();
        const std::size_t n = std::min(size, std::size_t(m_end - m_cursor));
        std::memcpy(m_cursor, data, n);
        m_cursor += n, data += n, size -= n;
    }
}

void OutputBuffer::handOn()
{
    if (m_cursor == m_begin)
        return;
    if (m_inFlight) {
        // Cleared before the call, so that when finish throws, the destructor does not wait for
        // the same block again.
        m_inFlight = false;
        m_sink.finish();
    }
    m_sink.start(m_begin, std::size_t(m_cursor - m_begin));
    m_inFlight = true;
    m_current ^= 1;
    m_begin = m_cursor = m_storage[m_current].get();
    m_end = m_begin + m_capacity;
}

void OutputBuffer::flush()
{
    handOn();
    if (m_inFlight) {
        m_inFlight = false;
        m_sink.finish();
    }
}
