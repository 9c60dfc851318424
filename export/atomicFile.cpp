/*
 * Creates a uniquely named file, sets its mode, streams the body through a background sink, then
 * closes and renames it. An exception from any of these steps or from the callbacks ends in the
 * same cleanup and is passed on.
 */
#include "atomicFile.h"

#include "backgroundFileSink.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::runtime_error writeError(const std::string &target, int error)
{
    return std::runtime_error("Cannot write \"" + target + "\": " + std::strerror(error));
}

// "dir/.name.XXXXXX" beside "dir/name": same folder, so the rename is atomic.
std::string temporaryPattern(const std::string &target)
{
    const std::size_t slash = target.rfind('/');
    // For "dir/a.stl" the name starts at 4, giving "dir/.a.stl.XXXXXX"; without a slash it starts
    // at 0.
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return target.substr(0, nameStart) + "." + target.substr(nameStart) + ".XXXXXX";
}

// A replaced file keeps its permissions; a new one gets the usual 0666 less umask.
mode_t targetMode(const std::string &target)
{
    struct stat info;
    if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return info.st_mode & 07777;
    // umask() reports the mask only by replacing it, so the old one is put back at once; a mask of
    // 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

void writeFileAtomically(const std::string &target, const std::function<void()> &created,
                         const std::function<void(ByteSink &)> &body)
{
    if (target.empty() || target.back() == '/')
        throw writeError(target, EISDIR);
    std::string temporary = temporaryPattern(target);
    // Overwrites the X's inside the string, which from here on holds the real name for the rename
    // and the unlink.
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        throw writeError(target, errno);
    try {
        // mkostemp creates the file for its owner alone, and the rename would carry that mode over
        // to the target.
        if (::fchmod(fd, targetMode(target)) != 0)
            throw writeError(target, errno);
        if (created)
            created();
        {
            // Joined at the end of this scope, before the descriptor closes.
            BackgroundFileSink sink(fd, target);
            body(sink);
            // Throws a failed write of the last block; the sink's destructor would drop it and the
            // rename would then publish an incomplete file.
            sink.finish();
        }
        const int closed = ::close(fd);
        // Cleared before the result is tested, so the handler does not close the descriptor twice.
        fd = -1;
        if (closed != 0)
            throw writeError(target, errno);
        if (::rename(temporary.c_str(), target.c_str()) != 0)
            throw writeError(target, errno);
    } catch (...) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
}
