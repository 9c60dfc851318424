#include "orderedBlocks.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

template <class Action>
std::exception_ptr attempt(Action &&action)
{
    try {
        action();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

int workerThreads(int asked)
{
    if (asked > 0)
        return asked;
    // Making blocks is bound by memory bandwidth past a few threads; more
    // only crowd a shared machine.
    const unsigned cores = std::thread::hardware_concurrency();
    return int(std::clamp(cores, 1u, 4u));
}

void writeOrderedBlocks(ByteSink &sink, std::size_t count, std::size_t capacity, int threads,
                        const std::function<std::size_t(std::size_t, char *)> &make,
                        const std::function<void(std::size_t)> &done)
{
    if (count == 0)
        return;
    const std::size_t workers = std::min(std::size_t(std::max(1, threads)), count);

    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0; // the next block a worker takes
    std::size_t turn = 0; // the next block to write; the ones before are written
    bool stop = false;
    std::exception_ptr failure;
    auto fail = [&](const std::exception_ptr &error) {
        if (!failure)
            failure = error;
        stop = true;
        changed.notify_all();
    };

    auto work = [&] {
        const std::unique_ptr<char[]> buffer(new char[capacity]);
        std::unique_lock lock(mutex);
        while (!stop && next < count) {
            const std::size_t block = next++;
            lock.unlock();
            std::size_t size = 0;
            std::exception_ptr error = attempt([&] { size = make(block, buffer.get()); });
            lock.lock();
            if (error) {
                fail(error);
                return;
            }
            changed.wait(lock, [&] { return stop || turn == block; });
            if (stop)
                return;
            lock.unlock();
            error = attempt([&] { sink.write(buffer.get(), size); });
            lock.lock();
            if (error) {
                fail(error);
                return;
            }
            turn = block + 1;
            changed.notify_all();
        }
    };

    std::vector<std::thread> pool;
    pool.reserve(workers);
    try {
        for (std::size_t i = 0; i < workers; ++i)
            pool.emplace_back(work);
    } catch (...) {
        std::lock_guard lock(mutex);
        fail(std::current_exception());
    }
    // Reports each block written, on this thread.
    std::unique_lock lock(mutex);
    for (std::size_t reported = 0; reported < count && !stop;) {
        changed.wait(lock, [&] { return stop || turn > reported; });
        while (reported < turn && !stop) {
            lock.unlock();
            const std::exception_ptr error = attempt([&] {
                if (done)
                    done(reported);
            });
            lock.lock();
            if (error)
                fail(error);
            ++reported;
        }
    }
    lock.unlock();
    for (std::thread &t : pool)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}
