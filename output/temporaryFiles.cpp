/*
 * Keeps a fixed table of paths that a signal handler unlinks before the process dies. A slot goes
 * from free to filling to live and back to free, and the handler skips those that are not live. A
 * caller holds a TerminatingSignalsHeld across creating and remembering a file, then forgets the
 * slot once the file is no longer temporary.
 */
#include "output/temporaryFiles.h"

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

namespace {

enum SlotState : int { kFree, kFilling, kLive };

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the states");

// Enough for every file the writers have open at once, with room to spare.
std::array<Slot, 64> slots;

constexpr std::array kSignals{SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void removeAndDie(int signal)
{
    for (Slot &slot : slots)
        if (slot.state.load() == kLive)
            ::unlink(slot.path);
    // SA_RESETHAND restored the default action; the signal stays blocked
    // until this handler returns, then ends the process with its own status.
    ::raise(signal);
}

sigset_t terminatingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kSignals)
        sigaddset(&set, signal);
    return set;
}

} // namespace

TerminatingSignalsHeld::TerminatingSignalsHeld()
{
    const sigset_t held = terminatingSignals();
    ::pthread_sigmask(SIG_BLOCK, &held, &m_previous);
}

TerminatingSignalsHeld::~TerminatingSignalsHeld()
{
    ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

int rememberTemporaryFile(const std::string &path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        int expected = kFree;
        // The exchange claims the slot for one thread, so two threads remembering files at once
        // get different slots.
        if (!slots[i].state.compare_exchange_strong(expected, kFilling))
            continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        // Stored after the copy, so a handler that sees kLive finds the whole path with its
        // terminator.
        slots[i].state.store(kLive);
        return int(i);
    }
    return -1;
}

void forgetTemporaryFile(int slot)
{
    if (slot >= 0)
        slots[std::size_t(slot)].state.store(kFree);
}

void removeTemporaryFilesOnSignals()
{
    struct sigaction action {};
    action.sa_handler = removeAndDie;
    action.sa_flags = SA_RESETHAND;
    // Keeps a second terminating signal from interrupting the handler on its thread halfway
    // through the removals.
    action.sa_mask = terminatingSignals();
    for (int signal : kSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}
