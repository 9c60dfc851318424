#include "parallelFor.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <xmmintrin.h>

namespace kestrov {

namespace {

std::atomic<int> g_limit{0};

// Values that fade towards zero (feedback across steps, far tails of a
// recursion) would turn denormal, which costs a hundred cycles a multiply;
// flushed to zero they make no visible difference in 8-bit output.
class FlushDenormals {
public:
    FlushDenormals() : m_saved(_mm_getcsr()) { _mm_setcsr(m_saved | 0x8040); }
    ~FlushDenormals() { _mm_setcsr(m_saved); }

private:
    unsigned m_saved;
};

using Body = std::function<void(std::size_t, std::size_t)>;

// Workers started once and kept, so a filter's many passes do not pay for
// starting threads each time. One job at a time; the caller works too.
class Pool {
public:
    ~Pool()
    {
        {
            std::lock_guard guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        for (auto &worker : m_workers)
            worker.join();
    }

    // False when the pool is busy (a call from another thread or from
    // inside a job); the caller then runs the work itself.
    bool run(std::size_t count, std::size_t slices, const Body &body)
    {
        std::unique_lock busy(m_busy, std::try_to_lock);
        if (!busy)
            return false;
        try {
            while (m_workers.size() < slices - 1)
                m_workers.emplace_back([this] { work(); });
        } catch (...) {
            if (m_workers.empty())
                return false;
        }
        std::vector<std::exception_ptr> errors(slices);
        {
            std::lock_guard guard(m_lock);
            m_body = &body;
            m_count = count;
            m_slices = slices;
            m_errors = &errors;
            m_next.store(0);
            m_finished = 0;
            ++m_generation;
        }
        m_wake.notify_all();
        takeSlices();
        {
            std::unique_lock guard(m_lock);
            m_done.wait(guard, [&] { return m_finished == m_slices && m_active == 0; });
            m_body = nullptr;
        }
        for (auto &error : errors)
            if (error)
                std::rethrow_exception(error);
        return true;
    }

private:
    void takeSlices()
    {
        FlushDenormals flush;
        for (;;) {
            const std::size_t s = m_next.fetch_add(1);
            if (s >= m_slices)
                return;
            try {
                const std::size_t begin = m_count * s / m_slices,
                                  end = m_count * (s + 1) / m_slices;
                if (begin < end)
                    (*m_body)(begin, end);
            } catch (...) {
                (*m_errors)[s] = std::current_exception();
            }
            std::lock_guard guard(m_lock);
            if (++m_finished == m_slices)
                m_done.notify_all();
        }
    }

    void work()
    {
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock guard(m_lock);
                m_wake.wait(guard, [&] { return m_stop || (m_body && m_generation != seen); });
                if (m_stop)
                    return;
                seen = m_generation;
                ++m_active;
            }
            takeSlices();
            std::lock_guard guard(m_lock);
            if (--m_active == 0 && m_finished == m_slices)
                m_done.notify_all();
        }
    }

    std::mutex m_busy;
    std::mutex m_lock;
    std::condition_variable m_wake, m_done;
    std::vector<std::thread> m_workers;
    const Body *m_body = nullptr;
    std::size_t m_count = 0, m_slices = 0, m_finished = 0, m_active = 0;
    std::vector<std::exception_ptr> *m_errors = nullptr;
    std::atomic<std::size_t> m_next{0};
    std::uint64_t m_generation = 0;
    bool m_stop = false;
};

Pool &pool()
{
    static Pool instance;
    return instance;
}

} // namespace

int threadLimit()
{
    const int limit = g_limit.load(std::memory_order_relaxed);
    if (limit > 0)
        return limit;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : int(std::min(cores, 64u));
}

void setThreadLimit(int threads) { g_limit.store(std::max(threads, 0), std::memory_order_relaxed); }

void parallelFor(std::size_t count, const Body &body)
{
    if (count == 0)
        return;
    const std::size_t slices = std::min<std::size_t>(std::size_t(threadLimit()), count);
    if (slices > 1 && pool().run(count, slices, body))
        return;
    FlushDenormals flush;
    body(0, count);
}

} // namespace kestrov
