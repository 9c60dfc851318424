// A small reused buffer in front of a sink: writers format straight into it
// and it hands full blocks on, so no export holds its output in memory.
#pragma once

#include "byteSink.h"

#include <cstddef>
#include <memory>

class OutputBuffer {
public:
    static constexpr std::size_t kDefaultCapacity = 4u << 20;

    explicit OutputBuffer(ByteSink &sink, std::size_t capacity = kDefaultCapacity);

    // A cursor with at least room bytes free behind it (room <= kMaxRoom);
    // write there, then hand the new end to commit().
    char *reserve(std::size_t room)
    {
        if (std::size_t(m_end - m_cursor) < room)
            flush();
        return m_cursor;
    }
    void commit(char *end) { m_cursor = end; }
    void append(const char *data, std::size_t size);
    // Hands everything buffered to the sink.
    void flush();

    static constexpr std::size_t kMaxRoom = 4096;

private:
    ByteSink &m_sink;
    std::unique_ptr<char[]> m_storage;
    char *m_begin;
    char *m_cursor;
    char *m_end;
};
