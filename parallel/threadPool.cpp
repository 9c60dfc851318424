/*
 * Keeps a crew of threads that sleep between jobs and grows as larger teams are asked for. team
 * publishes a body under the crew's lock, wakes the workers, runs seat 0 itself and returns once
 * the seats are taken and left again. run builds on it: its body draws task numbers from a shared
 * counter until they run out, a task fails or the job is cancelled. Exceptions are carried back to
 * the caller and rethrown there after the helpers are done.
 */
#include "parallel/threadPool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <utility>
#include <vector>

#include <unistd.h>

namespace parallel {

int hardwareThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency gives 0 when the count is unknown, which is taken as one thread.
    return cores == 0 ? 1 : int(std::min(cores, 1024u));
}

int threadsFor(int requested)
{
    // The cap holds for explicit requests too: asking for 1000 gives 256.
    return std::min(requested > 0 ? requested : hardwareThreads(), 256);
}

// busy belongs to the caller whose job the crew is doing, for the whole job; lock is held briefly
// and guards the fields workers share.
struct ThreadPool::Crew {
    std::mutex busy;
    std::mutex lock;
    std::condition_variable wake, finished;
    const std::function<void(int)> *body = nullptr;
    std::exception_ptr error;
    // seats is how many workers the job takes, seated how many have joined it, and active how many
    // of those are still in the body.
    int seats = 0, seated = 0, active = 0;
    unsigned long long generation = 0;
    bool stop = false;
    std::vector<std::thread> workers;
};

ThreadPool::ThreadPool(Starter starter) : m_starter(std::move(starter))
{
    if (!m_starter)
        m_starter = [](std::function<void()> f) { return std::thread(std::move(f)); };
}

ThreadPool::~ThreadPool()
{
    // In a forked child the crew is the parent's: left as it is.
    if (!m_crew || m_pid != long(::getpid()))
        return;
    {
        std::lock_guard guard(m_crew->lock);
        m_crew->stop = true;
    }
    m_crew->wake.notify_all();
    for (std::thread &worker : m_crew->workers)
        worker.join();
    delete m_crew;
}

ThreadPool::Crew &ThreadPool::crew() const
{
    std::lock_guard guard(m_guard);
    const long pid = long(::getpid());
    // Threads do not survive a fork, so a changed process id means the crew has no workers here
    // and its mutexes may be locked for good.
    if (!m_crew || m_pid != pid) {
        m_crew = new Crew; // a parent's crew is never touched again
        m_pid = pid;
    }
    return *m_crew;
}

int ThreadPool::started() const
{
    Crew &crew = this->crew();
    std::lock_guard guard(crew.lock);
    return int(crew.workers.size());
}

void ThreadPool::team(int threads, const std::function<void(int)> &body,
                      const std::function<void()> &idle)
{
    Crew &crew = this->crew();
    std::unique_lock busy(crew.busy, std::defer_lock);
    // Only tried: while another thread's job has the crew, this one runs on its caller alone as a
    // team of one.
    if (threads > 1)
        busy.try_lock();
    if (!busy) {
        body(0);
        return;
    }
    // A thread that cannot be started (no memory for its stack, a process
    // limit) leaves the job to those there are.
    while (int(crew.workers.size()) < threads - 1) {
        try {
            std::thread thread = m_starter([&crew] { work(crew); });
            // Only the holder of busy adds workers, but started() may read the vector from another
            // thread.
            std::lock_guard guard(crew.lock);
            crew.workers.push_back(std::move(thread));
        } catch (...) {
            break;
        }
    }
    {
        std::lock_guard guard(crew.lock);
        crew.body = &body;
        crew.error = nullptr;
        // Seats follow the workers that really exist, or the wait below would not end: 4 threads
        // asked for with 2 workers started gives 2 seats.
        crew.seats = std::min(threads - 1, int(crew.workers.size()));
        crew.seated = 0;
        ++crew.generation;
    }
    crew.wake.notify_all();
    std::exception_ptr own;
    try {
        body(0);
    } catch (...) {
        // Not thrown at once, because helpers may still be running body, which belongs to the
        // caller.
        own = std::current_exception();
    }
    std::unique_lock guard(crew.lock);
    // active is also 0 before the first helper wakes, so the seats must all have been taken as
    // well. Each 100 ms without that gives idle a turn.
    while (!crew.finished.wait_for(guard, std::chrono::milliseconds(100),
                                   [&] { return crew.active == 0 && crew.seats == crew.seated; })) {
        if (idle) {
            // Released so that helpers can finish and report while idle runs.
            guard.unlock();
            idle();
            guard.lock();
        }
    }
    crew.body = nullptr;
    // The caller's own failure is first when a helper's came after it.
    std::exception_ptr error = own ? own : crew.error;
    guard.unlock();
    if (error)
        std::rethrow_exception(error);
}

void ThreadPool::work(Crew &crew)
{
    unsigned long long seen = 0;
    for (;;) {
        int seat = 0;
        const std::function<void(int)> *body = nullptr;
        {
            std::unique_lock guard(crew.lock);
            crew.wake.wait(guard, [&] {
                return crew.stop ||
                       (crew.body && crew.generation != seen && crew.seated < crew.seats);
            });
            if (crew.stop)
                return;
            // Remembering the generation keeps a worker from taking a second seat in the same job.
            seen = crew.generation;
            // Counted up before use, so helpers get 1 and up while 0 stays the caller's.
            seat = ++crew.seated;
            ++crew.active;
            body = crew.body;
        }
        std::exception_ptr error;
        try {
            (*body)(seat);
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard guard(crew.lock);
        if (error && !crew.error)
            crew.error = error;
        if (--crew.active == 0)
            crew.finished.notify_all();
    }
}

bool ThreadPool::run(std::size_t count, int threads,
                     const std::function<void(std::size_t, int)> &task,
                     const std::function<void(std::size_t)> &progress,
                     const std::atomic<bool> *cancel)
{
    if (count == 0)
        return !(cancel && cancel->load());
    // No more threads than tasks, so worker numbers stay below count as well.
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
        // Moves the counter to the end, so each later fetch_add yields at least count and its
        // worker leaves; tasks already running complete.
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
                // Only worker 0 reports, and idle also runs on the calling thread, so progress is
                // not called from two threads at once.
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
    // Read without failLock, since team has returned and no worker is in the body any more.
    if (failure)
        std::rethrow_exception(failure);
    // A cancel noticed after the last task still gives false, because a worker checks it before
    // finding the counter used up.
    return !cancelled.load() && done.load() == count;
}

ThreadPool &sharedPool()
{
    // Built on the first call, which the language makes thread-safe, and shared by later callers.
    static ThreadPool pool;
    return pool;
}

bool runTasks(std::size_t count, int threads, const std::function<void(std::size_t, int)> &task,
              const std::function<void(std::size_t)> &progress, const std::atomic<bool> *cancel)
{
    return sharedPool().run(count, threads, task, progress, cancel);
}

} // namespace parallel
