// Writes a file so that it is either complete or not there: the bytes go to
// a temporary file beside the target, which replaces the target only once
// everything was written and closed.
#pragma once

#include "output/byteSink.h"

#include <functional>
#include <string>

// Creates the temporary file, calls created(), then body(sink); on success
// renames it over target. On any failure the temporary file is removed, an
// existing target stays as it was, and std::runtime_error names target and
// the system's reason.
void writeFileAtomically(const std::string &target, const std::function<void()> &created,
                         const std::function<void(ByteSink &)> &body);
