// The mesher's threads: workers started once and kept, as the filters'
// pool does, handing out tasks one index at a time since tiles differ
// widely in cost. The calling thread works too and alone reports progress.
#pragma once

#include <cstddef>
#include <functional>

namespace adaptive {

// Threads to use for a request: 0 means every core.
int threadsFor(int requested);

// Calls task(index, worker) for each index in [0, count) from up to
// `threads` threads, worker in [0, threads), the caller being worker 0;
// progress(done) is called from the calling thread only, now and then.
// Rethrows the first exception a task threw, once all have stopped.
void runTasks(std::size_t count, int threads, const std::function<void(std::size_t, int)> &task,
              const std::function<void(std::size_t)> &progress);

} // namespace adaptive
