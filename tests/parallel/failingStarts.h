// A thread starter that fails as std::thread does when no stack can be
// mapped (a memory cap, a process limit), after a number of good starts.
#pragma once

#include "parallel/threadPool.h"

#include <atomic>
#include <cerrno>
#include <memory>
#include <system_error>

inline parallel::ThreadPool::Starter failingAfter(int goodStarts)
{
    auto left = std::make_shared<std::atomic<int>>(goodStarts);
    return [left](std::function<void()> run) {
        if (left->fetch_sub(1) <= 0)
            throw std::system_error(EAGAIN, std::generic_category(), "cannot start a thread");
        return std::thread(std::move(run));
    };
}
