// The temporary files being written right now, so that a terminating signal
// can remove them before the process dies. The registry is a fixed table:
// the handler reads it without allocating or locking.
#pragma once

#include <csignal>
#include <string>

// Records path as live; returns a slot for forgetTemporaryFile, or -1 when
// the table is full (the file is then only removed on errors, not signals).
int rememberTemporaryFile(const std::string &path);
void forgetTemporaryFile(int slot);

// Holds back the signals below in the calling thread while it lives: a file
// created and remembered under it is never left unrecorded by a signal
// arriving in between.
class TerminatingSignalsHeld {
public:
    TerminatingSignalsHeld();
    ~TerminatingSignalsHeld();
    TerminatingSignalsHeld(const TerminatingSignalsHeld &) = delete;
    TerminatingSignalsHeld &operator=(const TerminatingSignalsHeld &) = delete;

private:
    sigset_t m_previous;
};

// On SIGINT, SIGTERM, SIGHUP and SIGPIPE: removes every live temporary file,
// then lets the signal end the process as it would have (same status). A
// signal the process was started with ignored stays ignored.
void removeTemporaryFilesOnSignals();
