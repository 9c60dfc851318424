// Numbered tasks on all cores, for passes whose tasks write apart.
#pragma once

#include <functional>

// Runs task(0) .. task(count - 1), each once, on up to `threads` threads
// (0 = all cores) including the caller's, and returns when all are done.
// The tasks must not throw; where no thread can be started, the caller's
// thread takes the work.
void runTasks(int count, const std::function<void(int)> &task, int threads = 0);
