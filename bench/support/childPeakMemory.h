// The peak resident memory of some work done in a child process, so that
// nothing the benchmark program holds counts towards it.
#pragma once

#include <functional>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs work in a forked child; returns its peak resident memory in KiB, or
// -1 when the work threw or the child reported nothing.
inline long childPeakKib(const std::function<void()> &work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        try {
            work();
        } catch (...) {
            ::_exit(1);
        }
        rusage usage;
        ::getrusage(RUSAGE_SELF, &usage);
        const long kib = usage.ru_maxrss;
        (void)!::write(channel[1], &kib, sizeof kib);
        ::_exit(0);
    }
    ::close(channel[1]);
    long kib = 0;
    const bool got = ::read(channel[0], &kib, sizeof kib) == ssize_t(sizeof kib);
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return got ? kib : -1;
}
