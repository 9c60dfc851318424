// Output made on several threads a block at a time and handed to the sink
// in block order: the bytes are those one thread would write, while the
// making keeps up with the disk. Text of many items goes in growing blocks
// of a number of items; binary records of the full grid go in blocks of a
// size known beforehand.
#pragma once

#include "output/byteSink.h"

#include <cstddef>
#include <functional>
#include <memory>

// A growing buffer with the reserve / commit interface of OutputBuffer.
class BlockBuffer {
public:
    char *reserve(std::size_t room)
    {
        if (m_capacity - m_size < room)
            grow(room);
        return m_data.get() + m_size;
    }
    void commit(char *end) { m_size = std::size_t(end - m_data.get()); }
    void clear() { m_size = 0; }
    const char *data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }

private:
    void grow(std::size_t room);

    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// Items in one block by default: a few megabytes of text.
inline constexpr std::size_t kItemsPerBlock = 1u << 14;

// Calls format(begin, end, buffer) for consecutive blocks of itemsPerBlock
// items, on up to threads worker threads (0: the machine's cores, at most
// 4), and hands each buffer to sink in order; done(items) follows each
// block, on the calling thread. Fewer than three blocks are formatted on the
// calling thread. A failure of format or of the sink stops the workers and
// is thrown.
void writeBlocksInOrder(std::size_t count, ByteSink &sink,
                        const std::function<void(std::size_t, std::size_t, BlockBuffer &)> &format,
                        const std::function<void(std::size_t)> &done, int threads = 0,
                        std::size_t itemsPerBlock = kItemsPerBlock);

// Makes blocks 0 .. count - 1 with make(i, out), which writes at most
// capacity bytes to out and returns how many, and hands them to sink in
// order, as writeBlocksInOrder does with one item a block, on threads
// workers (0: two); the calling thread writes each block straight from its
// buffer, then calls written().
void writeSizedBlocks(std::size_t count, std::size_t capacity, ByteSink &sink,
                      const std::function<std::size_t(std::size_t, char *)> &make,
                      const std::function<void()> &written, int threads = 0);
