/*
 * Runs one job at a time on its own thread, or on the caller when none could be started. start
 * stores the job and sets m_pending, run takes it out and clears the flag when it ends, and finish
 * waits for that and rethrows what run caught. One mutex guards this state, and one condition
 * variable wakes both sides.
 */
#include "parallel/backgroundWorker.h"

#include <utility>

namespace parallel {

BackgroundWorker::BackgroundWorker(const ThreadPool::Starter &starter)
{
    try {
        m_thread = starter ? starter([this] { run(); }) : std::thread([this] { run(); });
    } catch (...) {
        // No thread to spare (a memory or process limit): the caller works.
    }
}

BackgroundWorker::~BackgroundWorker()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void BackgroundWorker::start(std::function<void()> job)
{
    finish();
    if (!m_thread.joinable()) {
        job();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_job = std::move(job);
        m_pending = true;
    }
    m_changed.notify_all();
}

void BackgroundWorker::finish()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_pending; });
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
}

void BackgroundWorker::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_pending || m_stop; });
        // A pending job runs even when m_stop is set, which lets the destructor wait for it.
        if (!m_pending)
            return;
        std::function<void()> job = std::move(m_job);
        lock.unlock();
        std::exception_ptr failure;
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        // Destroys the job's captures before m_pending clears, so they are gone when finish
        // returns.
        job = nullptr;
        lock.lock();
        m_failure = failure;
        m_pending = false;
        m_changed.notify_all();
    }
}

} // namespace parallel
