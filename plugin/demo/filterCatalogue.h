// The seven exports as the demo offers them: command-line name, export
// name, parameters with their defaults, and how to call the export.
#pragma once

#include "record/tfimage.h"

#include <string>
#include <vector>

struct FilterParameter {
    enum class Kind { Integer, Float };
    // Defaults that depend on the picture: the centre of the log-polar map.
    enum class Default { Value, HalfWidth, HalfHeight };
    const char *name;
    Kind kind;
    Default defaultKind;
    double defaultValue;
};

struct FilterEntry {
    const char *name;
    const char *exportName;
    std::vector<FilterParameter> parameters;
    // Calls `function` (the resolved export) with one value per parameter.
    void (*invoke)(void *function, const TFImage *input, TFImage *output,
                   const std::vector<double> &values);
};

const std::vector<FilterEntry> &filterCatalogue();

// By command-line name or export name; null when there is none.
const FilterEntry *findFilter(const std::string &name);

// The given texts, then defaults for the rest, as values for invoke. Throws
// std::invalid_argument for too many texts or one that is not a number of
// the parameter's kind and range.
std::vector<double> parameterValues(const FilterEntry &filter,
                                    const std::vector<std::string> &texts, const TFImage &input);
