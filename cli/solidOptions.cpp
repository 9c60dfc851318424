#include "cli/solidOptions.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// A finite decimal number filling all of text.
bool readNumber(std::string_view text, double &number)
{
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    return error == std::errc() && stop == end && std::isfinite(number);
}

double positiveLength(std::string_view name, std::string_view text)
{
    double number = 0;
    if (!readNumber(text, number))
        throw std::invalid_argument(std::string(name) + " needs a number, not \"" +
                                    std::string(text) + "\"");
    if (!(number > 0))
        throw std::invalid_argument(std::string(name) + " must be above 0, not " +
                                    std::string(text));
    return number;
}

} // namespace

bool parseSolidOption(std::string_view arg, const std::function<bool(std::string_view)> &is,
                      const std::function<std::string_view(std::string_view)> &value,
                      SolidOptions &options)
{
    if (arg == "--solid") {
        options.solid = true;
        return true;
    }
    if (arg == "--north-up") {
        options.northUp = true;
        return true;
    }
    for (auto [name, field] :
         {std::pair{"--size", &options.size}, std::pair{"--height", &options.height},
          std::pair{"--base", &options.base}}) {
        if (!is(name))
            continue;
        if (*field > 0)
            throw std::invalid_argument(std::string(name) + " given twice");
        *field = positiveLength(name, value(name));
        return true;
    }
    return false;
}

void checkSolidOptions(const SolidOptions &options)
{
    if (options.base > 0 && !options.solid)
        throw std::invalid_argument("--base needs --solid");
}
