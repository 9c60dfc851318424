#include "fixedBlocks.h"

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
    // Two threads make blocks faster than one thread writes them; more only
    // crowd the memory bus the writes need.
    const unsigned cores = std::thread::hardware_concurrency();
    return int(std::clamp(cores, 1u, 2u));
}

void writeOrderedBlocks(ByteSink &sink, std::size_t count, std::size_t capacity, int threads,
                        const std::function<std::size_t(std::size_t, char *)> &make,
                        const std::function<void(std::size_t)> &done)
{
    if (count == 0)
        return;
    const std::size_t workers = std::min(std::size_t(std::max(1, threads)), count);
    // Each worker fills a slot while this thread writes another; a deeper
    // queue would only let blocks fall out of the cache before they are
    // written.
    struct Slot {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
        std::size_t block = ~std::size_t(0); // the block the slot holds once made
    };
    std::vector<Slot> slots(workers + 1);
    for (Slot &slot : slots)
        slot.data.reset(new char[capacity]);

    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;    // the next block a worker takes
    std::size_t written = 0; // blocks written; their slots may be reused
    bool stop = false;
    std::exception_ptr failure;
    auto fail = [&](const std::exception_ptr &error) {
        if (!failure)
            failure = error;
        stop = true;
        changed.notify_all();
    };

    auto work = [&] {
        std::unique_lock lock(mutex);
        while (!stop && next < count) {
            const std::size_t block = next++;
            Slot &slot = slots[block % slots.size()];
            changed.wait(lock, [&] { return stop || block < written + slots.size(); });
            if (stop)
                return;
            lock.unlock();
            std::size_t size = 0;
            const std::exception_ptr error = attempt([&] { size = make(block, slot.data.get()); });
            lock.lock();
            if (error) {
                fail(error);
                return;
            }
            slot.size = size;
            slot.block = block;
            changed.notify_all();
        }
    };

    std::vector<std::thread> pool;
    pool.reserve(workers);
    std::unique_lock lock(mutex);
    try {
        for (std::size_t i = 0; i < workers; ++i)
            pool.emplace_back(work);
    } catch (...) {
        fail(std::current_exception());
    }
    // The blocks are written here, in order, as they come ready.
    for (std::size_t block = 0; block < count && !stop; ++block) {
        const Slot &slot = slots[block % slots.size()];
        changed.wait(lock, [&] { return stop || slot.block == block; });
        if (stop)
            break;
        lock.unlock();
        const std::exception_ptr error = attempt([&] {
            sink.write(slot.data.get(), slot.size);
            if (done)
                done(block);
        });
        lock.lock();
        if (error)
            fail(error);
        written = block + 1;
        changed.notify_all();
    }
    stop = true;
    changed.notify_all();
    lock.unlock();
    for (std::thread &t : pool)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}
