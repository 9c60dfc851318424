// The command line's options for print-ready models: --solid, --size,
// --height and --base, and the millimetre form of an error bound.
#pragma once

#include <functional>
#include <string_view>

struct SolidOptions {
    bool solid = false;
    double size = 0;   // mm along X; 0 = not given
    double height = 0; // z of the top of the height scale; 0 = not given
    double base = 0;   // solid's thickness below 0; 0 = not given
    // Anything beyond the plain pixel-unit surface.
    bool any() const { return solid || size > 0 || height > 0; }
};

// Takes arg when it is one of these options, reading its value through
// value(name); is(name) says whether arg is that option. Returns false for
// other arguments. Throws std::invalid_argument with the user's message.
bool parseSolidOption(std::string_view arg, const std::function<bool(std::string_view)> &is,
                      const std::function<std::string_view(std::string_view)> &value,
                      SolidOptions &options);
// The checks across options, once all are read.
void checkSolidOptions(const SolidOptions &options);

// An error bound as given: "0.5" in height units or "0.05mm", which needs
// a size. Throws std::invalid_argument for anything else.
struct ErrorBound {
    double value = 0;
    bool millimetres = false;
};
ErrorBound parseErrorBound(std::string_view text, const SolidOptions &options);
