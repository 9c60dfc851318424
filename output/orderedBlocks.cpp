#include "output/orderedBlocks.h"

#include "parallel/orderedPipeline.h"

#include <algorithm>
#include <cstring>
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

int workerCount(int threads, std::size_t blocks)
{
    // Past a few threads the formatting outruns the disk and only competes
    // with the write for memory bandwidth.
    if (threads <= 0)
        threads = std::clamp(parallel::hardwareThreads(), 1, 4);
    return int(std::min<std::size_t>(std::size_t(threads), blocks));
}

// How the blocks reach the sink. Overlapped: each is handed to the sink's
// start() while the caller waits for the next, two slots a worker. Direct:
// written from its slot on the calling thread, one slot a worker besides,
// so the grid's large blocks are written while still in the cache.
enum class Handing { Overlapped, Direct };

using Format = std::function<void(std::size_t, std::size_t, BlockBuffer &)>;

void writeInOrder(std::size_t count, ByteSink &sink, const Format &format,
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
    const bool direct = handing == Handing::Direct;
    std::vector<BlockBuffer> slots(direct ? std::size_t(workers) + 1 : 2 * std::size_t(workers));
    auto make = [&](std::size_t b, std::size_t slot, int) {
        BlockBuffer &buffer = slots[slot];
        buffer.clear();
        format(b * perBlock, b * perBlock + itemsOf(b), buffer);
    };
    if (direct) {
        parallel::makeInOrder(blocks, workers, slots.size(), 0, make,
                              [&](std::size_t b, std::size_t slot) {
                                  sink.write(slots[slot].data(), slots[slot].size());
                                  done(itemsOf(b));
                              });
        return;
    }
    // While the sink takes block b, the caller waits for block b + 1: the
    // block in flight is held, its slot not made again until it is taken.
    bool inFlight = false;
    try {
        parallel::makeInOrder(blocks, workers, slots.size(), 1, make,
                              [&](std::size_t b, std::size_t slot) {
                                  if (inFlight) {
                                      inFlight = false;
                                      sink.finish();
                                  }
                                  sink.start(slots[slot].data(), slots[slot].size());
                                  inFlight = true;
                                  done(itemsOf(b));
                              });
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
