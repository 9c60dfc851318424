// Fills GPU buffers a bounded slice at a time: one call to glBufferData of a
// big mesh holds the thread for its whole copy, so the copy is spread over
// several turns of the event loop instead. Every call needs the GL context
// current; the data must stay alive until done.
#pragma once

#include <cstddef>
#include <vector>

class SlicedUpload {
public:
    // Queues creating buffer (where 0; the id is written there), its
    // storage for bytes and its filling from data. buffer must stay put.
    void add(unsigned target, unsigned &buffer, const void *data, std::size_t bytes);
    // Gives the next buffer its storage, or copies queued bytes, whole
    // chunks, until at least budget bytes went; true once everything is on
    // the GPU. Storage comes in a step of its own: a software renderer
    // clears it, which for a big buffer takes as long as a slice.
    bool step(std::size_t budget);
    bool done() const { return m_next == m_parts.size(); }
    // Whether the next step gives a buffer its storage: best begun in a turn of its own.
    bool allocatesNext() const { return !done() && !m_parts[m_next].allocated; }
    // Of all queued bytes, how many went already, 0..1.
    double fraction() const;
    void clear() { *this = SlicedUpload{}; }

    // The unit of one glBufferSubData: small enough to stay well under a
    // frame's time even on a software renderer.
    static constexpr std::size_t kChunkBytes = std::size_t(4) << 20;

private:
    struct Part {
        unsigned target;
        unsigned *buffer;
        bool allocated = false;
        const char *data;
        std::size_t bytes, sent = 0;
    };
    std::vector<Part> m_parts;
    std::size_t m_next = 0;
    std::size_t m_total = 0, m_sent = 0;
};
