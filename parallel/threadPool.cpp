#include "threadPool.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace parallel {

int hardwareThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : int(std::min(cores, 1024u));
}

int threadsFor(int requested)
{
    return std::min(requested > 0 ? requested : hardwareThreads(), 256);
}

ThreadPool::ThreadPool(Starter starter) : m_starter(std::move(starter))
{
    if (!m_starter)
        m_starter = [](std::function<void()> f) { return std::thread(std::move(f)); };
}

ThreadPool::~ThreadPool()
{
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

int ThreadPool::started() const
{
    std::lock_guard guard(m_lock);
    return int(m_workers.size());
}

void ThreadPool::team(int threads, const std::function<void(int)> &body,
                      const std::function<void()> &idle)
{
    std::unique_lock busy(m_busy, std::defer_lock);
    if (threads > 1)
        busy.try_lock();
    if (!busy) {
        body(0);
        return;
    }
    // A thread that cannot be started (no memory for its stack, a process
    // limit) leaves the job to those there are.
    while (int(m_workers.size()) < threads - 1) {
        try {
            std::thread thread = m_starter([this] { work(); });
            std::lock_guard guard(m_lock);
            m_workers.push_back(std::move(thread));
        } catch (...) {
            break;
        }
    }
    {
        std::lock_guard guard(m_lock);
        m_body = &body;
        m_error = nullptr;
        m_seats = std::min(threads - 1, int(m_workers.size()));
        m_seated = 0;
        ++m_generation;
    }
    m_wake.notify_all();
    std::exception_ptr own;
    try {
        body(0);
    } catch (...) {
        own = std::current_exception();
    }
    std::unique_lock guard(m_lock);
    while (!m_finished.wait_for(guard, std::chrono::milliseconds(100),
                                [&] { return m_active == 0 && m_seats == m_seated; })) {
        if (idle) {
            guard.unlock();
            idle();
            guard.lock();
        }
    }
    m_body = nullptr;
    // The caller's own failure is first when a helper's came after it.
    std::exception_ptr error = own ? own : m_error;
    guard.unlock();
    if (error)
        std::rethrow_exception(error);
}

void ThreadPool::work()
{
    unsigned long long seen = 0;
    for (;;) {
        int seat = 0;
        const std::function<void(int)> *body = nullptr;
        {
            std::unique_lock guard(m_lock);
            m_wake.wait(guard, [&] {
                return m_stop || (m_body && m_generation != seen && m_seated < m_seats);
            });
            if (m_stop)
                return;
            seen = m_generation;
            seat = ++m_seated;
            ++m_active;
            body = m_body;
        }
        std::exception_ptr error;
        try {
            (*body)(seat);
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard guard(m_lock);
        if (error && !m_error)
            m_error = error;
        if (--m_active == 0)
            m_finished.notify_all();
    }
}

bool ThreadPool::run(std::size_t count, int threads,
                     const std::function<void(std::size_t, int)> &task,
                     const std::function<void(std::size_t)> &progress,
                     const std::atomic<bool> *cancel)
{
    if (count == 0)
        return !(cancel && cancel->load());
    threads = int(std::min<std::size_t>(std::size_t(threadsFor(threads)), count));
    std::atomic<std::size_t> next{0}, done{0};
    std::atomic<bool> cancelled{false};
    std::mutex failLock;
    std::exception_ptr failure;
    // The first failure stops the job: no task starts after it.
    auto fail = [&] {
        std::lock_guard guard(failLock);
        if (!failure)
            failure = std::current_exception();
        next.store(count);
    };
    auto stopped = [&] {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            cancelled.store(true);
            next.store(count);
            return true;
        }
        return false;
    };
    const std::function<void(int)> body = [&](int worker) {
        for (;;) {
            if (stopped())
                return;
            const std::size_t i = next.fetch_add(1);
            if (i >= count)
                return;
            try {
                task(i, worker);
                const std::size_t finished = done.fetch_add(1) + 1;
                if (worker == 0 && progress)
                    progress(finished);
            } catch (...) {
                fail();
            }
        }
    };
    team(threads, body, [&] {
        try {
            if (progress)
                progress(done.load());
        } catch (...) {
            fail(); // a cancelling callback: the running tasks still end
        }
    });
    if (failure)
        std::rethrow_exception(failure);
    return !cancelled.load() && done.load() == count;
}

ThreadPool &sharedPool()
{
    static ThreadPool pool;
    return pool;
}

bool runTasks(std::size_t count, int threads, const std::function<void(std::size_t, int)> &task,
              const std::function<void(std::size_t)> &progress, const std::atomic<bool> *cancel)
{
    return sharedPool().run(count, threads, task, progress, cancel);
}

} // namespace parallel
