/*
 * Derives output names from source names and refuses a plan in which one write would destroy an
 * input or another result. The check turns each name into an identity, by following symbolic links
 * and then asking for device and inode, and compares the identities pairwise. It only reads the
 * file system, so its answer holds for the moment of the call.
 */
#include "output/outputPath.h"

#include <cerrno>
#include <climits>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

std::string StripExtension(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    // The last dot may lie in a folder name: for "a.b/c" dot is 1 and nameStart is 4, so the path
    // is kept whole.
    const std::size_t dot = path.rfind('.');
    // A leading dot names a hidden file, it starts no extension.
    if (dot == std::string_view::npos || dot <= nameStart)
        return std::string(path);
    return std::string(path.substr(0, dot));
}

std::string outputPath(std::string_view source, std::string_view suffix)
{
    std::string path = StripExtension(source);
    path += suffix;
    return path;
}

int resolveSymbolicLinks(const std::string &path, std::string &resolved)
{
    resolved = path;
    // The bound ends a walk through links that form a loop; resolved then holds the last name
    // reached.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        // A name that lstat cannot examine ends the chain too, so a file yet to be created
        // resolves to itself with result 0.
        if (::lstat(resolved.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return 0;
        std::string link(PATH_MAX, '\0');
        const ssize_t size = ::readlink(resolved.c_str(), link.data(), link.size());
        if (size < 0)
            return 0;
        link.resize(std::size_t(size));
        const std::size_t slash = resolved.rfind('/');
        // A relative link is read from the link's own folder.
        if (link.empty() || link[0] == '/' || slash == std::string::npos)
            resolved = link;
        else
            resolved = resolved.substr(0, slash + 1).append(link);
    }
    return ELOOP;
}

namespace {

// What a name stands for: the file's device and inode where it exists, else
// the absolute path it would be created at.
struct FileIdentity {
    std::optional<std::pair<dev_t, ino_t>> inode;
    std::string path;

    bool operator==(const FileIdentity &other) const
    {
        // An existing file never equals a missing one, as an empty optional differs from a filled
        // one; paths decide only when neither exists.
        if (inode || other.inode)
            return inode == other.inode;
        return path == other.path;
    }
};

FileIdentity identityOf(const std::string &name)
{
    std::string resolved;
    resolveSymbolicLinks(name, resolved);
    struct stat info;
    if (::stat(resolved.c_str(), &info) == 0)
        return {std::pair{info.st_dev, info.st_ino}, {}};
    // Absolute first: a relative name with no existing folder part would stay relative.
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(resolved, ignored);
    return {std::nullopt, std::filesystem::weakly_canonical(absolute, ignored).string()};
}

} // namespace

void refuseOutputClashes(const std::vector<PlannedOutput> &plan)
{
    std::vector<FileIdentity> inputs, outputs;
    for (const PlannedOutput &planned : plan) {
        inputs.push_back(identityOf(planned.input));
        outputs.push_back(identityOf(planned.output));
    }
    for (std::size_t i = 0; i < plan.size(); ++i) {
        for (std::size_t j = 0; j < plan.size(); ++j) {
            // i == j is included, so an output that is its own input is refused. An input without
            // an inode has no file to lose.
            if (inputs[j].inode && outputs[i] == inputs[j])
                throw std::invalid_argument("\"" + plan[i].output + "\", written from \"" +
                                            plan[i].input + "\", would replace the input \"" +
                                            plan[j].input + "\"");
            if (j > i && outputs[i] == outputs[j] && !(inputs[i] == inputs[j]))
                throw std::invalid_argument("\"" + plan[i].input + "\" and \"" + plan[j].input +
                                            "\" would both be written to \"" + plan[i].output +
                                            "\", the second replacing the first");
        }
    }
}
