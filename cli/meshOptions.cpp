/*
 * Recognises the mesh options and turns their text into MeshOptions. Each option is parsed on its
 * own as it arrives, in any order, and finishMeshOptions settles the mesh kind after the last one.
 * The fields themselves record what was given: kindGiven, a filled maxError, and a nonzero
 * maxTriangles or threads.
 */
#include "cli/meshOptions.h"

#include "cli/optionValues.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

constexpr std::string_view kNames[] = {"--mesh", "--max-error", "--max-triangles", "--threads"};

// Strips at most one suffix: "2%" gives value 2 with percent set, "0.05mm" gives 0.05 with
// millimetres set, and "2%mm" leaves "2%", which numberOf refuses.
ErrorBound parseErrorBound(std::string_view value)
{
    ErrorBound bound;
    std::string_view digits = value;
    if (digits.ends_with('%')) {
        bound.percent = true;
        digits.remove_suffix(1);
    } else if (digits.ends_with("mm")) {
        bound.millimetres = true;
        digits.remove_suffix(2);
    }
    const auto number = numberOf<double>(digits);
    // from_chars also reads "inf" and "nan", and NaN < 0 is false, so the finite test is needed
    // too.
    if (!number || !std::isfinite(*number) || *number < 0)
        throw badValue(
            "--max-error",
            "a number of 0 or more, a percentage such as 2%, or millimetres such as 0.05mm", value);
    bound.value = *number + 0.0; // -0 counts as 0
    return bound;
}

} // namespace

std::string_view meshOptionName(std::string_view arg)
{
    for (std::string_view name : kNames)
        if (arg == name ||
            (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '='))
            return name;
    return {};
}

void parseMeshOption(std::string_view name, std::string_view value, MeshOptions &options)
{
    auto once = [&](bool given) {
        if (given)
            throw std::invalid_argument(std::string(name) + " given twice");
    };
    if (name == "--mesh") {
        once(options.kindGiven);
        if (value == "grid")
            options.kind = MeshKind::Grid;
        else if (value == "adaptive")
            options.kind = MeshKind::Adaptive;
        else
            throw std::invalid_argument("unknown mesh \"" + std::string(value) +
                                        "\" (grid or adaptive)");
        options.kindGiven = true;
    } else if (name == "--max-error") {
        // Tests presence, not value, because a bound of 0 is valid.
        once(options.maxError.has_value());
        options.maxError = parseErrorBound(value);
    } else if (name == "--max-triangles") {
        // 0 can stand for "not given" because counts below 2 are refused.
        once(options.maxTriangles != 0);
        const auto count = numberOf<std::uint64_t>(value);
        if (!count || *count < 2)
            throw badValue(name, "a whole number of 2 or more", value);
        options.maxTriangles = *count;
    } else if (name == "--threads") {
        once(options.threads != 0);
        const auto count = numberOf<int>(value);
        if (!count || *count < 1)
            throw badValue(name, "a whole number of 1 or more", value);
        options.threads = *count;
    }
}

void finishMeshOptions(MeshOptions &options)
{
    // With both limits given, the message names --max-error.
    const char *bounded = options.maxError       ? "--max-error"
                          : options.maxTriangles ? "--max-triangles"
                                                 : nullptr;
    if (!bounded)
        return;
    if (options.kindGiven && options.kind == MeshKind::Grid)
        throw std::invalid_argument(std::string(bounded) +
                                    " needs --mesh adaptive; the grid keeps every pixel");
    options.kind = MeshKind::Adaptive;
}
