// One set of worker threads for every parallel pass: started once and kept,
// handing out task indices one at a time since tasks differ in cost. The
// calling thread works too, so a pool that could start no thread, or that
// is busy with another caller's job, still finishes the work on the caller.
// Which thread runs which index never shows in a result: callers write
// each index's output apart and combine it in index order.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

namespace parallel {

// The machine's cores, at least 1.
int hardwareThreads();

// Threads for a request: 0 or less means every core; at most 256.
int threadsFor(int requested);

class ThreadPool {
public:
    // Starts a thread running the given function; tests replace it to make
    // thread starts fail as they do under a memory cap.
    using Starter = std::function<std::thread(std::function<void()>)>;

    explicit ThreadPool(Starter starter = {});
    ~ThreadPool();
    ThreadPool(const ThreadPool &) = delete;
    ThreadPool &operator=(const ThreadPool &) = delete;

    // Runs body(worker) once on each of up to `threads` threads at the same
    // time, worker in [0, threads) and the caller's thread being worker 0,
    // and returns when all have returned. Fewer run when fewer threads could
    // be started or the pool is busy (a call from another thread or from
    // inside a body); worker 0 always runs. While waiting for the others,
    // the caller calls idle() now and then. The first exception a body
    // threw is rethrown once all have returned; bodies that wait for one
    // another must stop by themselves when one fails.
    void team(int threads, const std::function<void(int)> &body,
              const std::function<void()> &idle = {});

    // Calls task(index, worker) for each index in [0, count) on up to
    // `threads` threads (0: every core), worker as in team(). progress(done) is called on
    // the calling thread only, after its own tasks and now and then while
    // it waits. No task starts once a task or progress threw, or once
    // *cancel is set; the first exception is rethrown after all have
    // stopped. Returns false when cancel stopped it early.
    bool run(std::size_t count, int threads, const std::function<void(std::size_t, int)> &task,
             const std::function<void(std::size_t)> &progress = {},
             const std::atomic<bool> *cancel = nullptr);

    // Worker threads running now, besides callers.
    int started() const;

private:
    struct Crew;
    Crew &crew() const;
    static void work(Crew &crew);

    Starter m_starter;
    mutable std::mutex m_guard;
    // The workers and their locks, made again in a forked child: there the
    // parent's threads do not exist and their locks may be held for ever.
    mutable Crew *m_crew = nullptr;
    mutable long m_pid = 0;
};

// The pool of this program (or library) as a whole.
ThreadPool &sharedPool();

// run() on the shared pool.
bool runTasks(std::size_t count, int threads, const std::function<void(std::size_t, int)> &task,
              const std::function<void(std::size_t)> &progress = {},
              const std::atomic<bool> *cancel = nullptr);

} // namespace parallel
