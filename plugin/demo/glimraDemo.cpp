// glimra-demo: applies one Glimra export to a picture file, as a host would.
#include "plugin/demo/demoArguments.h"
#include "plugin/demo/filterCatalogue.h"
#include "plugin/demo/glimraLibrary.h"
#include "plugin/demo/pictureRecord.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace {

int run(const DemoArguments &arguments)
{
    const FilterEntry *filter = findFilter(arguments.filter);
    if (filter == nullptr)
        throw std::invalid_argument("unknown filter " + arguments.filter + " (see --help)");

    // Must live until invoke has returned: its destructor closes the library that function points
    // into.
    const GlimraLibrary library(arguments.library.empty() ? libraryBesideExecutable()
                                                          : arguments.library);
    void *function = library.symbol(filter->exportName);

    const OwnedRecord input = readPicture(arguments.input);
    // Comes after the picture is read, because a default may be half its width or height. A wrong
    // parameter is therefore reported only once the library and the picture have loaded.
    const std::vector<double> values = parameterValues(*filter, arguments.parameters, input.record);
    // The exports need an output of the input's size and never allocate one. It starts as zeros,
    // which is what gets written if the export returns without touching it.
    OwnedRecord output = makeRecord(input.record.width, input.record.height);
    filter->invoke(function, &input.record, &output.record, values);
    writePng(output.record, arguments.output, arguments.keepAlpha);

    std::printf("%s: %s (%d x %d) -> %s\n", filter->exportName, arguments.input.c_str(),
                input.record.width, input.record.height, arguments.output.c_str());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        const DemoArguments arguments = parseDemoArguments(argc, argv);
        if (arguments.help) {
            std::fputs(demoUsage().c_str(), stdout);
            return 0;
        }
        return run(arguments);
    } catch (const std::invalid_argument &error) {
        std::fprintf(stderr, "glimra-demo: %s\n", error.what());
        // This handler has to stand before the one for std::exception, the base class, which would
        // otherwise take these errors too and return 1 instead of 2.
        return 2;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "glimra-demo: %s\n", error.what());
        return 1;
    }
}
