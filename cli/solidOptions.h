// The command line's options for print-ready models: --solid, --size,
// --height, --base and --north-up, the true-scale ones (--true-scale,
// --z-exaggeration, --print-scale, --prj), and the millimetre form of an
// error bound.
#pragma once

#include "meshfile/exportRequest.h"

#include <functional>
#include <string_view>

// Takes arg when it is one of these options, reading its value through
// value(name); is(name) says whether arg is that option. Returns false for
// other arguments. Throws std::invalid_argument with the user's message.
bool parseSolidOption(std::string_view arg, const std::function<bool(std::string_view)> &is,
                      const std::function<std::string_view(std::string_view)> &value,
                      SolidOptions &options);
// The checks across options, once all are read.
void checkSolidOptions(const SolidOptions &options);
