#include "outputPath.h"

std::string StripExtension(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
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
