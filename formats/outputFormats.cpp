/*
 * Looks up rows of kOutputFormats by index or command-line name and joins those names into one
 * text.
 */
#include "formats/outputFormats.h"

std::optional<ExportFormat> formatAt(long long index)
{
    if (index < 0 || index >= static_cast<long long>(kFormatCount))
        return std::nullopt;
    return kOutputFormats[index].id;
}

std::optional<ExportFormat> formatNamed(std::string_view name)
{
    for (const OutputFormat &format : kOutputFormats)
        if (format.cliName == name)
            return format.id;
    return std::nullopt;
}

std::string formatNames(std::string_view separator, std::string_view last)
{
    std::string names;
    for (std::size_t i = 0; i < kFormatCount; ++i) {
        // With six formats, i = 5 puts last before the sixth name; the earlier gaps get separator.
        if (i > 0)
            names += i + 1 == kFormatCount ? last : separator;
        names += kOutputFormats[i].cliName;
    }
    return names;
}
