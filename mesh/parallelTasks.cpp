/*
 * Spreads numbered tasks over threads that each draw the next number from one shared atomic
 * counter, so a slow task holds up only its own thread.
 */
#include "parallelTasks.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

void runTasks(int count, const std::function<void(int)> &task, int threads)
{
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    const int workers = std::min(count, threads > 0 ? threads : cores);
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int i = next++; i < count; i = next++)
            task(i);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < workers; ++t) {
        try {
            pool.emplace_back(work);
        } catch (...) {
            break; // no thread to spare: the ones there share the rest
        }
    }
    work();
    // The threads use this call's locals by reference, so they must end before it returns.
    for (std::thread &thread : pool)
        thread.join();
}
