#include "kestrov/parallelFor.h"

#include "parallel/threadPool.h"

#include <algorithm>
#include <atomic>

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

// The filters' own pool, kept so their many passes do not pay for starting
// threads each time, and apart from the program's so a filter and a mesher
// on two threads both get workers. In the library its symbols stay hidden.
parallel::ThreadPool &pool()
{
    static parallel::ThreadPool instance;
    return instance;
}

} // namespace

int threadLimit()
{
    const int limit = g_limit.load(std::memory_order_relaxed);
    if (limit > 0)
        return limit;
    return std::min(parallel::hardwareThreads(), 64);
}

void setThreadLimit(int threads) { g_limit.store(std::max(threads, 0), std::memory_order_relaxed); }

void parallelFor(std::size_t count, const Body &body)
{
    if (count == 0)
        return;
    // Fixed slices, one a thread: each line's result is the same whichever
    // thread takes its slice.
    const std::size_t slices = std::min<std::size_t>(std::size_t(threadLimit()), count);
    if (slices <= 1) {
        FlushDenormals flush;
        body(0, count);
        return;
    }
    pool().run(slices, int(slices), [&](std::size_t s, int) {
        FlushDenormals flush;
        const std::size_t begin = count * s / slices, end = count * (s + 1) / slices;
        if (begin < end)
            body(begin, end);
    });
}

} // namespace kestrov
