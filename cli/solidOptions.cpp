/*
 * Reads the print-model options one argument at a time into a SolidOptions, then checks how they
 * combine. parseSolidOption() is meant to be called per argument, and checkSolidOptions() once
 * after the last, because options may come in any order. Both report bad input by throwing
 * std::invalid_argument with a message that names the option.
 */
#include "cli/solidOptions.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// A finite decimal number filling all of text.
bool readNumber(std::string_view text, double &number)
{
    // from_chars stops at the first character it cannot use, so comparing stop with end refuses
    // "12mm". It also accepts "inf" and "nan", which isfinite() turns away.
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

// "1:N", N a number above 0.
double printScaleOf(std::string_view text)
{
    double number = 0;
    // The prefix test must come first: substr(2) throws std::out_of_range on a text shorter than
    // two characters. "1:100000" gives 100000, and "1:" alone fails as an empty number.
    if (!text.starts_with("1:") || !readNumber(text.substr(2), number))
        throw std::invalid_argument("--print-scale needs 1:N, such as 1:100000, not \"" +
                                    std::string(text) + "\"");
    if (!(number > 0))
        throw std::invalid_argument("--print-scale needs an N above 0, not " + std::string(text));
    return number;
}

} // namespace

bool parseSolidOption(std::string_view arg, const std::function<bool(std::string_view)> &is,
                      const std::function<std::string_view(std::string_view)> &value,
                      SolidOptions &options)
{
    // The four plain switches only set a flag, so repeating one changes nothing.
    if (arg == "--solid") {
        options.solid = true;
        return true;
    }
    if (arg == "--north-up") {
        options.northUp = true;
        return true;
    }
    if (arg == "--true-scale") {
        options.trueScale = true;
        return true;
    }
    if (arg == "--prj") {
        options.prj = true;
        return true;
    }
    if (is("--z-exaggeration")) {
        if (options.zExaggeration != 1)
            throw std::invalid_argument("--z-exaggeration given twice");
        options.zExaggeration = positiveLength("--z-exaggeration", value("--z-exaggeration"));
        return true;
    }
    if (is("--print-scale")) {
        // printScaleOf() returns only values above 0, so a positive field means the option was
        // already read.
        if (options.printScale > 0)
            throw std::invalid_argument("--print-scale given twice");
        options.printScale = printScaleOf(value("--print-scale"));
        return true;
    }
    // Pairing each name with a pointer to its field lets one loop serve all three lengths. A
    // positive field again marks a repeat, as positiveLength() refuses 0.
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
    // Nothing was read or changed, so the caller can try the argument as another option.
    return false;
}

void checkSolidOptions(const SolidOptions &options)
{
    // Tested here and not while reading, so that --base may stand before --solid.
    if (options.base > 0 && !options.solid)
        throw std::invalid_argument("--base needs --solid");
    if (options.printScale > 0 && !options.trueScale)
        throw std::invalid_argument("--print-scale needs --true-scale");
    if (options.printScale > 0 && options.size > 0)
        throw std::invalid_argument(
            "--print-scale and --size both set the model's scale: give one");
    if (options.zExaggeration != 1 && options.height > 0)
        throw std::invalid_argument(
            "--z-exaggeration and --height both set the height scale: give one");
}
