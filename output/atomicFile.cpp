#include "output/atomicFile.h"

#include "output/backgroundFileSink.h"
#include "output/outputPath.h"
#include "output/temporaryFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::runtime_error writeError(const std::string &target, int error)
{
    return std::runtime_error("Cannot write \"" + target + "\": " + std::strerror(error));
}

const char *kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// Six letters or digits, new on each call.
std::string randomLetters()
{
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6];
    if (::getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) {
        // No entropy to be had: a per-process counter still gives new names.
        static std::atomic<unsigned> counter{0};
        const unsigned n = counter++ ^ unsigned(::getpid()) * 2654435761u;
        for (std::size_t i = 0; i < sizeof bytes; ++i)
            bytes[i] = static_cast<unsigned char>(n >> (5 * i));
    }
    std::string letters;
    for (unsigned char b : bytes)
        letters += kAlphabet[b % (sizeof kAlphabet - 1)];
    return letters;
}

// "dir/.name.XXXXXX" beside "dir/name": same folder, so the rename is atomic.
// A long name is cut (at a character boundary) so the whole stays within
// NAME_MAX; the random letters keep it unique, the leading dot hidden.
std::string temporaryName(const std::string &folder, const std::string &name)
{
    constexpr std::size_t kAdded = 8; // ".", ".", six letters
    std::size_t keep = std::min(name.size(), std::size_t(NAME_MAX) - kAdded);
    while (keep > 0 && keep < name.size() &&
           (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return folder + "." + name.substr(0, keep) + "." + randomLetters();
}

// Opens a new temporary file beside target. A replaced file's permissions are
// set on it; a new file is created with 0666, which the kernel narrows by the
// umask (or the folder's default ACL) without the process mask ever changing.
int createTemporary(const std::string &folder, const std::string &name, const struct stat *existing,
                    std::string &temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryName(folder, name);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              existing ? 0600 : 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Makes the rename itself survive a power cut. Filesystems that cannot sync
// a folder say EINVAL; there is nothing more to do on them.
void syncFolder(const std::string &folder, const std::string &target)
{
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    const int synced = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (synced != 0 && error != EINVAL)
        throw std::runtime_error(
            "\"" + target +
            "\" was written, but its folder could not be synced to disk: " + std::strerror(error));
}

} // namespace

void writeFileAtomically(const std::string &target, const std::function<void()> &created,
                         const std::function<void(ByteSink &)> &body)
{
    if (target.empty() || target.back() == '/')
        throw writeError(target, EISDIR);
    // Through a symbolic link the file it names is replaced; the link stays.
    std::string written;
    if (const int error = resolveSymbolicLinks(target, written); error != 0)
        throw writeError(target, error);
    struct stat info;
    const bool exists = ::stat(written.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode))
        throw writeError(target, EISDIR);
    // Renaming over a device or FIFO would put a plain file in its place.
    if (exists && !S_ISREG(info.st_mode))
        throw std::runtime_error("Cannot write \"" + target + "\": it is " + kindOf(info.st_mode) +
                                 ", not a regular file, and is left as it is");
    const std::size_t slash = written.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : written.substr(0, slash + 1);
    const std::string name = written.substr(folder.size());

    std::string temporary;
    int fd = -1, slot = -1;
    {
        const TerminatingSignalsHeld held;
        fd = createTemporary(folder, name, exists ? &info : nullptr, temporary);
        if (fd < 0)
            throw writeError(target, errno);
        slot = rememberTemporaryFile(temporary);
    }
    try {
        if (exists && ::fchmod(fd, info.st_mode & 07777) != 0)
            throw writeError(target, errno);
        if (created)
            created();
        {
            // Joined at the end of this scope, before the descriptor closes.
            BackgroundFileSink sink(fd, target);
            body(sink);
            sink.finish();
        }
        // The bytes reach the disk before the name points at them, so a
        // power cut leaves the earlier file or the complete new one.
        if (::fdatasync(fd) != 0)
            throw writeError(target, errno);
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0)
            throw writeError(target, errno);
        if (::rename(temporary.c_str(), written.c_str()) != 0)
            throw writeError(target, errno);
    } catch (...) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.c_str());
        forgetTemporaryFile(slot);
        throw;
    }
    forgetTemporaryFile(slot);
    syncFolder(folder, target);
}
