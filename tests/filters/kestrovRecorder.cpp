// A stand-in for Kestrov with the same seven exports: it filters nothing
// and writes one line per call into a log that recorderLog() returns, so
// tests can see exactly what crossed the C boundary.
#include "kestrov/kestrov.h"

#include <cstdio>
#include <set>
#include <string>

namespace {

std::string &log()
{
    static std::string text;
    return text;
}

// Handles that createFilter has given out and deleteFilter has not yet taken back.
std::set<int *> &live()
{
    static std::set<int *> handles;
    return handles;
}

void line(const std::string &text) { log() += text + "\n"; }

// Looks the handle up by its address without reading through it, so a deleted or foreign pointer
// can be checked too.
const char *known(KestrovFilter filter)
{
    return live().count(static_cast<int *>(filter)) ? "" : " (unknown handle)";
}

} // namespace

extern "C" {

// The pointer leads into the live log text, so copy it before the next recorded call or
// recorderClear, either of which can invalidate it.
__attribute__((visibility("default"))) const char *recorderLog(void) { return log().c_str(); }
__attribute__((visibility("default"))) void recorderClear(void) { log().clear(); }

int32_t initialize(void)
{
    line("initialize");
    return 1;
}

KestrovFilter createFilter(const char *name)
{
    // The int's value is never used; the allocation just gives each live filter an address of its
    // own.
    auto *handle = new int(0);
    live().insert(handle);
    line(std::string("createFilter ") + name);
    return handle;
}

int32_t setParameterImage(KestrovFilter filter, const char *name, TFImage *image)
{
    line(std::string("setParameterImage ") + name + " " +
         (image ? std::to_string(image->width) + "x" + std::to_string(image->height) : "null") +
         known(filter));
    // Still 1 for an unknown handle, which shows up only as a suffix in the log.
    return 1;
}

int32_t setParameterInteger(KestrovFilter filter, const char *name, int64_t value)
{
    line(std::string("setParameterInteger ") + name + " " + std::to_string(value) + known(filter));
    return 1;
}

int32_t setParameterFloat(KestrovFilter filter, const char *name, float value)
{
    char number[32];
    // %g keeps six significant digits, so 0.1f is logged as "0.1".
    std::snprintf(number, sizeof number, "%g", double(value));
    line(std::string("setParameterFloat ") + name + " " + number + known(filter));
    return 1;
}

int32_t run(KestrovFilter filter)
{
    line(std::string("run") + known(filter));
    return 1;
}

int32_t deleteFilter(KestrovFilter filter)
{
    // Logged before the erase below, or every valid deletion would read as an unknown handle.
    line(std::string("deleteFilter") + known(filter));
    auto *handle = static_cast<int *>(filter);
    // erase returns 0 for a null, foreign or already deleted handle, which is then not freed.
    if (live().erase(handle))
        delete handle;
    return 1;
}
}
