// A small parallel-for over independent lines (rows or column strips).
#pragma once

#include <cstddef>
#include <functional>

namespace kestrov {

// Calls body(begin, end) on disjoint slices of [0, count) from up to
// threadLimit() threads and returns when all are done. Runs inline when one
// thread is allowed or the work is too small to be worth a thread.
void parallelFor(std::size_t count, const std::function<void(std::size_t, std::size_t)> &body);

// Threads the filters may use: the machine's cores unless limited. Not part
// of the C interface; benchmarks set 1 to measure a single core.
int threadLimit();
void setThreadLimit(int threads); // 0 restores the default

} // namespace kestrov
