/*
 * Spreads indexed tasks over one process-wide set of threads that grows on demand and sleeps
 * between jobs. runTasks clamps the thread count and offers the job to the pool, which publishes
 * it under m_lock and then works on it beside its workers. All of them draw indices from the
 * shared counter m_next, and run returns once the workers have left the job, rethrowing the first
 * error. A job the pool declines runs in a plain loop on the calling thread.
 */
#include "threadPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace adaptive {

namespace {

using Task = std::function<void(std::size_t, int)>;

class Pool {
public:
    // The workers, declared last, are joined first, while the locks live.
    ~Pool()
    {
        // The flag changes under the lock so that a worker between testing its condition and
        // falling asleep cannot miss the wake-up.
        std::unique_lock guard(m_lock);
        m_stop = true;
        guard.unlock();
        m_wake.notify_all();
    }

    // False when the pool is already running a job (a call from another
    // thread); the caller then works alone.
    bool run(std::size_t count, int threads, const Task &task,
             const std::function<void(std::size_t)> &progress)
    {
        // Held until run returns, so the job fields below belong to one job at a time.
        std::unique_lock busy(m_busy, std::try_to_lock);
        if (!busy)
            return false;
        try {
            while (int(m_workers.size()) < threads - 1)
                m_workers.emplace_back([this] { work(); });
        } catch (...) {
            // If a thread cannot start, the job goes on with the workers there are. False comes
            // back before any task has run, so the caller's own loop can begin at index 0.
            if (m_workers.empty())
                return false;
        }
        {
            std::lock_guard guard(m_lock);
            m_task = &task;
            m_count = count;
            m_next.store(0);
            m_done.store(0);
            m_error = nullptr;
            // Earlier jobs may have left more workers than this one wants: with 7 workers and
            // threads = 4, three seats are offered and four workers stay asleep.
            m_seats = std::min(threads - 1, int(m_workers.size()));
            m_seated = 0;
            ++m_generation;
        }
        m_wake.notify_all();
        take(0, progress);
        {
            // Waits until each seat has been taken and left, because the workers reach the
            // caller's task through a pointer. The timeout lets progress be reported while the
            // last tasks run.
            std::unique_lock guard(m_lock);
            while (!m_finished.wait_for(guard, std::chrono::milliseconds(100),
                                        [&] { return m_active == 0 && m_seats == m_seated; })) {
                // Unlocked during the callback: workers need m_lock to leave the job, and fail()
                // takes it too.
                guard.unlock();
                try {
                    if (progress)
                        progress(m_done.load());
                } catch (...) {
                    fail(); // a cancelling callback: the workers still finish
                }
                guard.lock();
            }
            m_task = nullptr;
        }
        if (m_error)
            std::rethrow_exception(m_error);
        return true;
    }

private:
    void take(int worker, const std::function<void(std::size_t)> &progress)
    {
        for (;;) {
            // With m_count = 3 the draws give 0, 1 and 2; a draw of 3 or more ends this thread's
            // part.
            const std::size_t i = m_next.fetch_add(1);
            if (i >= m_count)
                return;
            try {
                (*m_task)(i, worker);
                const std::size_t done = m_done.fetch_add(1) + 1;
                if (progress)
                    progress(done);
            } catch (...) {
                fail();
            }
        }
    }

    // The first error stops the job: no task starts after it.
    void fail()
    {
        std::lock_guard guard(m_lock);
        if (!m_error)
            m_error = std::current_exception();
        m_next.store(m_count);
    }

    void work()
    {
        std::uint64_t seen = 0;
        for (;;) {
            int seat = 0;
            {
                std::unique_lock guard(m_lock);
                // Comparing generations stops a worker that finished early from taking a second
                // seat in the same job.
                m_wake.wait(guard, [&] {
                    return m_stop || (m_task && m_generation != seen && m_seated < m_seats);
                });
                if (m_stop)
                    return;
                seen = m_generation;
                seat = ++m_seated;
                ++m_active;
            }
            take(seat, nullptr);
            std::lock_guard guard(m_lock);
            if (--m_active == 0)
                m_finished.notify_all();
        }
    }

    std::mutex m_busy, m_lock;
    std::condition_variable m_wake, m_finished;
    const Task *m_task = nullptr;
    std::size_t m_count = 0;
    std::atomic<std::size_t> m_next{0}, m_done{0};
    std::exception_ptr m_error;
    int m_seats = 0, m_seated = 0, m_active = 0;
    std::uint64_t m_generation = 0;
    bool m_stop = false;
    std::vector<std::jthread> m_workers;
};

Pool &pool()
{
    static Pool instance;
    return instance;
}

} // namespace

int threadsFor(int requested)
{
    if (requested > 0)
        return std::min(requested, 256);
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : int(std::min(cores, 256u));
}

void runTasks(std::size_t count, int threads, const Task &task,
              const std::function<void(std::size_t)> &progress)
{
    if (count == 0)
        return;
    // No more threads than tasks: 8 threads for 3 tasks become 3, and zero or a negative number
    // becomes 1.
    threads = int(std::min<std::size_t>(std::size_t(std::max(threads, 1)), count));
    if (threads > 1 && pool().run(count, threads, task, progress))
        return;
    for (std::size_t i = 0; i < count; ++i) {
        task(i, 0);
        if (progress)
            progress(i + 1);
    }
}

} // namespace adaptive
