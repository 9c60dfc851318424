/*
 * Finds an output format by comparing a path's last extension, dot included, with the last
 * extension of a format's suffix, trying the chosen format before the table.
 */
#include "formats/formatOfPath.h"

#include <algorithm>
#include <cctype>

namespace {

std::string_view extensionOf(std::string_view path)
{
    // Cutting off the directory first keeps its dots out: out.v2/mesh has no extension.
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return name.substr(dot);
}

// tolower needs a value in unsigned char's range, so a possibly negative char is converted first.
bool sameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool writesExtension(const OutputFormat &format, std::string_view extension)
{
    // A suffix is a name's end: "_bin.stl" ends in ".stl".
    const std::string_view suffix = format.suffix;
    // Needs a dot in the suffix: without one, rfind gives npos and substr throws.
    return sameLetters(suffix.substr(suffix.rfind('.')), extension);
}

} // namespace

std::optional<ExportFormat> formatOfPath(std::string_view path, ExportFormat chosen)
{
    const std::string_view extension = extensionOf(path);
    if (extension.empty())
        return std::nullopt;
    if (writesExtension(formatOf(chosen), extension))
        return chosen;
    for (const OutputFormat &format : kOutputFormats)
        if (writesExtension(format, extension))
            return format.id;
    return std::nullopt;
}
