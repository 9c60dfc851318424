// A small reused buffer in front of a sink: writers format straight into it
// and it hands full blocks on, so no export holds its output in memory.
// There are two blocks: one is filled while the sink takes the other, so a
// sink that writes in the background overlaps the disk with the formatting.
#pragma once

#include "output/byteSink.h"

#include <cstddef>
#include <memory>

class OutputBuffer {
public:
    static constexpr std::size_t kDefaultCapacity = 4u << 20;

    explicit OutputBuffer(ByteSink &sink, std::size_t capacity = kDefaultCapacity);
    // Waits for a block still being taken; its failure is dropped, as the
    // buffer only ends without flush() when something failed already.
    ~OutputBuffer();
    OutputBuffer(const OutputBuffer &) = delete;
    OutputBuffer &operator=(const OutputBuffer &) = delete;

    // A cursor with at least room bytes free behind it (room <= kMaxRoom);
    // write there, then hand the new end to commit().
    char *reserve(std::size_t room)
    {
        if (std::size_t(m_end - m_cursor) < room)
            handOn();
        return m_cursor;
    }
    void commit(char *end) { m_cursor = end; }
    void append(const char *data, std::size_t size);
    // Hands everything buffered to the sink and waits until it is taken.
    void flush();

    static constexpr std::size_t kMaxRoom = 4096;

private:
    // Starts the sink on the filled block and switches to the other one.
    void handOn();

    ByteSink &m_sink;
    std::unique_ptr<char[]> m_storage[2];
    int m_current = 0;
    bool m_inFlight = false;
    std::size_t m_capacity;
    char *m_begin;
    char *m_cursor;
    char *m_end;
};
