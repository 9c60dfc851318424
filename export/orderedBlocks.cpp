#include "orderedBlocks.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

void BlockBuffer::grow(std::size_t room)
{
    const std::size_t capacity = std::max({m_capacity * 2, m_size + room, std::size_t(1) << 16});
    std::unique_ptr<char[]> data(new char[capacity]);
    if (m_size > 0)
        std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
    m_capacity = capacity;
}

namespace {

struct Slot {
    BlockBuffer buffer;
    bool ready = false;
};

// The shared state of one run: workers claim blocks in order and fill the
// slot of each; the caller writes the slots in order and frees them.
class BlockPipeline {
public:
    using Format = std::function<void(std::size_t, std::size_t, BlockBuffer &)>;

    BlockPipeline(std::size_t count, std::size_t perBlock, std::size_t blocks, int threads,
                  std::size_t slots, const Format &format)
        : m_count(count), m_perBlock(perBlock), m_blocks(blocks), m_slots(slots), m_format(format)
    {
        for (int t = 0; t < threads; ++t)
            m_workers.emplace_back([this] { work(); });
    }
    ~BlockPipeline()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread &worker : m_workers)
            worker.join();
    }

    // The filled buffer of block b; throws a worker's failure.
    const BlockBuffer &wait(std::size_t b)
    {
        Slot &slot = m_slots[b % m_slots.size()];
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return slot.ready || m_failure; });
        if (m_failure)
            std::rethrow_exception(m_failure);
        return slot.buffer;
    }
    // Block b is written: its slot may take block b + slots.
    void release(std::size_t b)
    {
        {
            std::lock_guard lock(m_mutex);
            m_slots[b % m_slots.size()].ready = false;
            m_released = b + 1;
        }
        m_changed.notify_all();
    }

private:
    void work()
    {
        for (;;) {
            std::size_t b;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] {
                    return m_stop || m_next >= m_blocks || m_next < m_released + m_slots.size();
                });
                if (m_stop || m_next >= m_blocks)
                    return;
                b = m_next++;
            }
            Slot &slot = m_slots[b % m_slots.size()];
            try {
                slot.buffer.clear();
                m_format(b * m_perBlock, std::min(m_count, (b + 1) * m_perBlock), slot.buffer);
            } catch (...) {
                std::lock_guard lock(m_mutex);
                if (!m_failure)
                    m_failure = std::current_exception();
                m_stop = true;
                m_changed.notify_all();
                return;
            }
            {
                std::lock_guard lock(m_mutex);
                slot.ready = true;
            }
            m_changed.notify_all();
        }
    }

    const std::size_t m_count, m_perBlock, m_blocks;
    std::vector<Slot> m_slots;
    const Format &m_format;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_next = 0, m_released = 0;
    bool m_stop = false;
    std::exception_ptr m_failure;
    std::vector<std::thread> m_workers; // last: started once the rest is set up
};

int workerCount(int threads, std::size_t blocks)
{
    // Past a few threads the formatting outruns the disk and only competes
    // with the write for memory bandwidth.
    if (threads <= 0)
        threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 4);
    return int(std::min<std::size_t>(std::size_t(threads), blocks));
}

// How the blocks reach the sink. Overlapped: each is handed to the sink's
// start() while the caller waits for the next, two slots a worker. Direct:
// written from its slot on the calling thread, one slot a worker besides,
// so the grid's large blocks are written while still in the cache.
enum class Handing { Overlapped, Direct };

void writeInOrder(std::size_t count, ByteSink &sink, const BlockPipeline::Format &format,
                  const std::function<void(std::size_t)> &done, int threads, std::size_t perBlock,
                  Handing handing)
{
    perBlock = std::max<std::size_t>(perBlock, 1);
    const std::size_t blocks = (count + perBlock - 1) / perBlock;
    auto itemsOf = [&](std::size_t b) {
        return std::min(count, (b + 1) * perBlock) - b * perBlock;
    };
    const int workers = workerCount(threads, blocks);
    if (blocks < 3 || workers < 2) {
        BlockBuffer buffer;
        for (std::size_t b = 0; b < blocks; ++b) {
            buffer.clear();
            format(b * perBlock, b * perBlock + itemsOf(b), buffer);
            sink.write(buffer.data(), buffer.size());
            done(itemsOf(b));
        }
        return;
    }
    const std::size_t slots =
        handing == Handing::Direct ? std::size_t(workers) + 1 : 2 * std::size_t(workers);
    BlockPipeline pipeline(count, perBlock, blocks, workers, slots, format);
    if (handing == Handing::Direct) {
        for (std::size_t b = 0; b < blocks; ++b) {
            const BlockBuffer &buffer = pipeline.wait(b);
            sink.write(buffer.data(), buffer.size());
            pipeline.release(b);
            done(itemsOf(b));
        }
        return;
    }
    // While the sink takes block b, the caller waits for block b + 1.
    bool inFlight = false;
    try {
        for (std::size_t b = 0; b < blocks; ++b) {
            const BlockBuffer &buffer = pipeline.wait(b);
            if (inFlight) {
                inFlight = false;
                sink.finish();
                pipeline.release(b - 1);
            }
            sink.start(buffer.data(), buffer.size());
            inFlight = true;
            done(itemsOf(b));
        }
        inFlight = false;
        sink.finish();
    } catch (...) {
        // The block being taken must outlive the take.
        if (inFlight) {
            try {
                sink.finish();
            } catch (...) {
            }
        }
        throw;
    }
}

} // namespace

void writeBlocksInOrder(std::size_t count, ByteSink &sink,
                        const std::function<void(std::size_t, std::size_t, BlockBuffer &)> &format,
                        const std::function<void(std::size_t)> &done, int threads,
                        std::size_t perBlock)
{
    writeInOrder(count, sink, format, done, threads, perBlock, Handing::Overlapped);
}

void writeSizedBlocks(std::size_t count, std::size_t capacity, ByteSink &sink,
                      const std::function<std::size_t(std::size_t, char *)> &make,
                      const std::function<void()> &written, int threads)
{
    writeInOrder(
        count, sink,
        [&](std::size_t block, std::size_t, BlockBuffer &out) {
            char *start = out.reserve(capacity);
            out.commit(start + make(block, start));
        },
        // Two threads make the grid's records faster than the disk takes
        // them; more only crowd the memory bus the writes need.
        [&](std::size_t) { written(); }, threads > 0 ? threads : 2, 1, Handing::Direct);
}
