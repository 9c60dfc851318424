// Fills GPU buffers a bounded slice at a time: one call to glBufferData of a
// big mesh holds the thread for its whole copy, so the copy is spread over
// several turns of the event loop instead. Every call needs the GL context
// current; the data must stay alive until done.
#pragma once

#include <cstddef>
#include <vector>

class SlicedUpload {
public:
    // Gives buffer (created where 0) storage for bytes now and queues its
    // filling from data.
    void add(unsigned target, unsigned &buffer, const void *data, std::size_t bytes);
    // Copies queued bytes, whole chunks, until at least budget bytes went
    // or nothing is left; true once everything is on the GPU.
    bool step(std::size_t budget);
    bool done() const { return m_next == m_parts.size(); }
    // Of all queued bytes, how many went already, 0..1.
    double fraction() const;
    void clear() { *this = SlicedUpload{}; }

    // The unit of one glBufferSubData: small enough to stay well under a
    // frame's time even on a software renderer.
    static constexpr std::size_t kChunkBytes = std::size_t(4) << 20;

private:
    struct Part {
        unsigned target, buffer;
        const char *data;
        std::size_t bytes, sent = 0;
    };
    std::vector<Part> m_parts;
    std::size_t m_next = 0;
    std::size_t m_total = 0, m_sent = 0;
};
