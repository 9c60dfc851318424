/*
 * Helpers take block numbers from a shared counter and make them in any order, while the caller
 * walks the blocks in sequence, waits for each to be ready and uses it. Progress on one side frees
 * work on the other: a made block sets its slot's ready flag, and a used block raises m_used,
 * which opens slots for helpers. A failure on either side sets m_stop, so that helpers leave and
 * the team can end.
 */
#include "parallel/orderedPipeline.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace parallel {

namespace {

// The shared state of one run: who made what, what was used.
class Pipeline {
public:
    Pipeline(std::size_t count, std::size_t slots, std::size_t held,
             const std::function<void(std::size_t, std::size_t, int)> &make)
        : m_count(count), m_slots(slots), m_held(held), m_make(make), m_ready(slots, false)
    {}

    // A helper: makes whatever block is next and has a free slot.
    void help(int worker)
    {
        for (;;) {
            std::size_t b;
            {
                std::unique_lock lock(m_mutex);
                // With 3 slots and 1 held, block 3 waits until m_used is 2, as block 0 in its slot
                // must be used and block 1 after it too.
                m_changed.wait(lock, [&] { return m_stop || m_next >= m_count || free(m_next); });
                if (m_stop || m_next >= m_count)
                    return;
                b = m_next++;
            }
            if (!makeBlock(b, worker))
                return;
        }
    }

    // The caller: each block in order, made here when no helper took it.
    void consume(const std::function<void(std::size_t, std::size_t)> &use)
    {
        try {
            for (std::size_t b = 0; b < m_count; ++b) {
                bool own = false;
                {
                    std::unique_lock lock(m_mutex);
                    // m_next is never below b here, since the blocks before b were all taken;
                    // equality means no helper has claimed this one.
                    if (m_next == b) {
                        ++m_next; // its slot is free: slots exceed held
                        own = true;
                    }
                }
                // m_failure can be read without the lock: it was set before makeBlock returned
                // false, and a set failure is not replaced.
                if (own && !makeBlock(b, 0))
                    std::rethrow_exception(m_failure);
                {
                    std::unique_lock lock(m_mutex);
                    m_changed.wait(lock, [&] { return m_ready[b % m_slots] || m_failure; });
                    if (m_failure)
                        std::rethrow_exception(m_failure);
                }
                use(b, b % m_slots);
                {
                    std::lock_guard lock(m_mutex);
                    m_used = b + 1;
                    // Clears the flag of the block that has just left the held range, in the same
                    // locked step that frees its slot, so no helper can set the flag first. With 1
                    // held, using block 2 makes m_used 3 and clears the flag of block 1. A stale
                    // flag would let the caller use a later block before it is made.
                    if (m_used > m_held)
                        m_ready[(m_used - 1 - m_held) % m_slots] = false;
                }
                m_changed.notify_all();
            }
        } catch (...) {
            {
                // Without the stop, helpers waiting for a free slot would sleep on, and team,
                // which waits for them, would not return.
                std::lock_guard lock(m_mutex);
                m_stop = true;
            }
            m_changed.notify_all();
            throw;
        }
    }

private:
    // Block b may go into its slot once the block before it there is done
    // with: used, and held blocks after it used too.
    bool free(std::size_t b) const { return b < m_slots || b - m_slots + 1 + m_held <= m_used; }

    bool makeBlock(std::size_t b, int worker)
    {
        try {
            m_make(b, b % m_slots, worker);
        } catch (...) {
            {
                std::lock_guard lock(m_mutex);
                if (!m_failure)
                    m_failure = std::current_exception();
                m_stop = true;
            }
            m_changed.notify_all();
            return false;
        }
        {
            std::lock_guard lock(m_mutex);
            m_ready[b % m_slots] = true;
        }
        m_changed.notify_all();
        return true;
    }

    const std::size_t m_count, m_slots, m_held;
    const std::function<void(std::size_t, std::size_t, int)> &m_make;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<bool> m_ready;
    // m_next is the first block not yet taken and m_used the number of blocks used; neither goes
    // down.
    std::size_t m_next = 0, m_used = 0;
    bool m_stop = false;
    std::exception_ptr m_failure;
};

} // namespace

void makeInOrder(std::size_t count, int threads, std::size_t slots, std::size_t held,
                 const std::function<void(std::size_t, std::size_t, int)> &make,
                 const std::function<void(std::size_t, std::size_t)> &use, ThreadPool &pool)
{
    if (slots <= held)
        throw std::invalid_argument("an ordered pipeline needs more slots than blocks held");
    if (count == 0)
        return;
    Pipeline pipeline(count, slots, held, make);
    // A negative count becomes 0 before the unsigned conversion, and more helpers than blocks are
    // not asked for: 8 threads and 3 blocks give 3 helpers.
    const int helpers = int(std::min<std::size_t>(std::size_t(std::max(threads, 0)), count));
    // team runs worker 0 on the calling thread, which keeps use there; with no helpers, consume
    // makes all the blocks itself.
    pool.team(helpers + 1, [&](int worker) {
        if (worker == 0)
            pipeline.consume(use);
        else
            pipeline.help(worker);
    });
}

} // namespace parallel
