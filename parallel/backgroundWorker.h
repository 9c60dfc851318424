// One thread of its own for work that overlaps the caller's, such as a
// write while the next block is made: the pool's threads are all making.
// Where no thread can be started the work runs on the caller at start().
#pragma once

#include "parallel/threadPool.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace parallel {

class BackgroundWorker {
public:
    explicit BackgroundWorker(const ThreadPool::Starter &starter = {});
    // Lets the job started last end, then stops the thread.
    ~BackgroundWorker();
    BackgroundWorker(const BackgroundWorker &) = delete;
    BackgroundWorker &operator=(const BackgroundWorker &) = delete;

    // Waits for the job before (rethrowing its failure), then starts job.
    void start(std::function<void()> job);
    // Waits for the job started last; rethrows its failure once.
    void finish();
    // Whether a thread runs the jobs, rather than the caller.
    bool threaded() const { return m_thread.joinable(); }

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_job;
    bool m_pending = false;
    bool m_stop = false;
    std::exception_ptr m_failure;
    std::thread m_thread; // last, so it starts after the rest is set up
};

} // namespace parallel
