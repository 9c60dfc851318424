#include "parallelFor.h"

#include <algorithm>
#include <atomic>
#include <exception>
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

void parallelFor(std::size_t count, const std::function<void(std::size_t, std::size_t)> &body)
{
    const std::size_t threads = std::min<std::size_t>(std::size_t(threadLimit()), count);
    if (threads <= 1) {
        FlushDenormals flush;
        if (count > 0)
            body(0, count);
        return;
    }
    // Exceptions (only bad_alloc can arise) are carried back to the caller
    // instead of terminating the process from a worker.
    std::vector<std::exception_ptr> errors(threads);
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    auto slice = [&](std::size_t t) {
        FlushDenormals flush;
        try {
            const std::size_t begin = count * t / threads;
            const std::size_t end = count * (t + 1) / threads;
            if (begin < end)
                body(begin, end);
        } catch (...) {
            errors[t] = std::current_exception();
        }
    };
    try {
        for (std::size_t t = 1; t < threads; ++t)
            workers.emplace_back(slice, t);
    } catch (...) {
        // Could not start a thread: the remaining slices run here.
        for (std::size_t t = workers.size() + 1; t < threads; ++t)
            slice(t);
    }
    slice(0);
    for (auto &worker : workers)
        worker.join();
    for (auto &error : errors)
        if (error)
            std::rethrow_exception(error);
}

} // namespace kestrov
