/*
 * The replaced operators all funnel into one allocate/release pair, which keeps current and
 * highest byte totals in atomics shared between threads.
 */
#include "bench/mesh/allocationCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> held{0};
std::atomic<std::size_t> highest{0};

void *allocate(std::size_t size)
{
    // malloc(0) may return null, which would pass for a failure below.
    void *p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    const std::size_t now = held += malloc_usable_size(p);
    std::size_t top = highest.load();
    // A failed exchange reloads top: with now at 300, if another thread raises 200 to 350, the
    // loop ends and 350 stays.
    while (now > top && !highest.compare_exchange_weak(top, now)) {
    }
    return p;
}

void release(void *p) noexcept
{
    if (!p)
        return;
    // Read before free, while p is still valid; allocate added this same usable size, so the total
    // balances.
    held -= malloc_usable_size(p);
    std::free(p);
}

} // namespace

namespace allocation {

std::size_t resetPeak()
{
    const std::size_t now = held.load();
    highest = now;
    return now;
}

std::size_t peak() { return highest.load(); }

} // namespace allocation

void *operator new(std::size_t size) { return allocate(size); }
void *operator new[](std::size_t size) { return allocate(size); }
void operator delete(void *p) noexcept { release(p); }
void operator delete[](void *p) noexcept { release(p); }
void operator delete(void *p, std::size_t) noexcept { release(p); }
void operator delete[](void *p, std::size_t) noexcept { release(p); }
