// Output made in fixed-size blocks on several threads and written to a sink in block
// order, so the bytes do not depend on the thread count. The calling thread
// writes each block straight from the buffer it was made in, while the
// workers make the next ones into buffers of their own.
#pragma once

#include "byteSink.h"

#include <cstddef>
#include <functional>

// Makes blocks 0 .. count - 1 with make(i, out), which writes at most
// capacity bytes to out and returns how many, on threads workers (>= 1),
// and writes them to sink in order; done(i) is called on the calling
// thread once block i is written. The first failure, of make, of the sink
// or of done, stops the rest and is thrown on the calling thread.
void writeOrderedBlocks(ByteSink &sink, std::size_t count, std::size_t capacity, int threads,
                        const std::function<std::size_t(std::size_t, char *)> &make,
                        const std::function<void(std::size_t)> &done = {});

// The threads to use for a count asked for, or for 0: the cores, at most 2,
// which make blocks faster than they are written.
int workerThreads(int asked);
