/*
 * Turns the argument vector into a DemoArguments and builds the help text. Options are recognised
 * wherever they stand; the rest is collected in order and split into filter, input, output and
 * filter parameters only after the loop. Parameters stay text here, because their number and kind
 * depend on the filter. The help takes its filter list from filterCatalogue(), so a new entry
 * there appears without a change here.
 */
#include "plugin/demo/demoArguments.h"

#include "plugin/demo/filterCatalogue.h"

#include <sstream>
#include <stdexcept>

DemoArguments parseDemoArguments(int argc, const char *const *argv)
{
    DemoArguments arguments;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Returns before the count of positionals is checked, so --help works alone; a bad option
        // standing before it still throws first.
        if (argument == "--help" || argument == "-h") {
            arguments.help = true;
            return arguments;
        }
        if (argument == "--keep-alpha") {
            arguments.keepAlpha = true;
        } else if (argument == "--library") {
            // Advancing i consumes the path, so the loop does not read it again as an argument of
            // its own, even when it begins with dashes.
            if (++i == argc)
                throw std::invalid_argument("--library needs a path");
            arguments.library = argv[i];
        } else if (argument.rfind("--library=", 0) == 0) {
            // 10 is the length of "--library=". Nothing after it leaves an empty string, which
            // run() takes as the default library.
            arguments.library = argument.substr(10);
        } else if (argument.size() > 2 && argument.rfind("--", 0) == 0) {
            // Only a double dash makes an unknown option, so a negative parameter such as -5 is
            // kept as a positional.
            throw std::invalid_argument("unknown option " + argument);
        } else {
            positional.push_back(argument);
        }
    }
    if (positional.size() < 3)
        throw std::invalid_argument("a filter, an input picture and an output file are needed");
    arguments.filter = positional[0];
    arguments.input = positional[1];
    arguments.output = positional[2];
    arguments.parameters.assign(positional.begin() + 3, positional.end());
    return arguments;
}

std::string demoUsage()
{
    std::ostringstream text;
    text << "Usage: glimra-demo [--library PATH] [--keep-alpha] FILTER INPUT OUTPUT.png "
            "[PARAMETER...]\n"
            "\n"
            "Applies one Glimra filter to a picture and writes the result as PNG.\n"
            "The library is loaded like any host loads it (dlopen, exports by name).\n"
            "\n"
            "Options:\n"
            "  --library PATH  the libglimra.so to load (default: ../lib/libglimra.so\n"
            "                  beside this program)\n"
            "  --keep-alpha    write the alpha byte the filter produced; by default the\n"
            "                  result is written opaque, as Vardelo shows it\n"
            "  --help          this text\n"
            "\n"
            "Filters (name or export name) and their parameters, in order, with defaults:\n";
    for (const FilterEntry &filter : filterCatalogue()) {
        text << "  " << filter.name << " (" << filter.exportName << ")";
        for (const FilterParameter &parameter : filter.parameters) {
            text << " " << parameter.name << "=";
            // No picture is loaded when the help is printed, so defaults that depend on its size
            // are shown as formulas.
            switch (parameter.defaultKind) {
            case FilterParameter::Default::HalfWidth: text << "width/2"; break;
            case FilterParameter::Default::HalfHeight: text << "height/2"; break;
            case FilterParameter::Default::Value: text << parameter.defaultValue; break;
            }
        }
        text << "\n";
    }
    text << "\n"
            "Parameters left out take their defaults. All are 32-bit integers except the\n"
            "log-polar magnitude, a float. Example:\n"
            "  glimra-demo canny relief.png edges.png 40 120\n"
            "\n"
            "Exit status: 0 done, 1 library or file error, 2 bad command line.\n";
    return text.str();
}
