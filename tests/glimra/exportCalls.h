// Every export with typical parameters, for tests that hold for all seven.
#pragma once

#include "record/tfimage.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

struct ExportCall {
    std::string name;
    // Deterministic: the contour call seeds the C library's generator first.
    std::function<void(const TFImage *input, TFImage *output)> call;
};

// The library is resolved when a call runs, not when the list is made, so
// listing the tests works without it.
std::vector<ExportCall> allExportCalls();

inline void PrintTo(const ExportCall &call, std::ostream *out) { *out << call.name; }

// For INSTANTIATE_TEST_SUITE_P name generators.
std::string exportCallName(const ExportCall &call);
