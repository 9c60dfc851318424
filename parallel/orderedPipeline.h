// Blocks made on several threads and used on the calling thread strictly
// in block order, with a fixed number of buffers in between: the output
// is what one thread would give, while making keeps ahead of the writing.
#pragma once

#include "parallel/threadPool.h"

#include <cstddef>
#include <functional>

namespace parallel {

// Makes blocks 0 .. count - 1 with make(block, slot, worker) on up to
// `threads` threads besides the caller and hands each to use(block, slot)
// on the calling thread in block order. slot = block % slots names the
// caller's buffer the block is made in; worker, in [0, threads], the
// thread's own scratch space (0 is the caller). The consumer may keep `held` blocks after
// using them (a write still in progress): a slot is made again only once
// the block in it and `held` blocks after it were used, so slots must
// exceed held. The caller makes a block itself when no helper has taken
// it, so the blocks are made even when no thread could be started. The
// first failure of make or use stops the rest and is rethrown.
void makeInOrder(std::size_t count, int threads, std::size_t slots, std::size_t held,
                 const std::function<void(std::size_t, std::size_t, int)> &make,
                 const std::function<void(std::size_t, std::size_t)> &use,
                 ThreadPool &pool = sharedPool());

} // namespace parallel
