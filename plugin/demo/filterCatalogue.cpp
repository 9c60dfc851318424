/*
 * Describes each export in one table and turns command-line texts into the values its entry passes
 * on. findFilter() picks the entry, parameterValues() makes one double per declared parameter from
 * a text or a default, and the entry's invoke casts the doubles back to the export's own argument
 * types. The doubles are only a common carrier, so one function type serves exports with different
 * signatures.
 */
#include "plugin/demo/filterCatalogue.h"

#include "plugin/glimra.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <stdexcept>

namespace {

using Kind = FilterParameter::Kind;
using Default = FilterParameter::Default;

template <typename Function>
Function as(void *function)
{
    // A void pointer carries no type, so nothing checks the cast: Function must be the signature
    // of the export the address was resolved from. The callers name it with decltype, which takes
    // the type from glimra.h without needing to link against the export.
    return reinterpret_cast<Function>(function);
}

// A double holds every 32-bit integer exactly, so a value parsed as int32_t comes back unchanged.
int32_t integer(double value) { return static_cast<int32_t>(value); }

std::vector<FilterEntry> makeCatalogue()
{
    // The indices into v follow the order of the parameter list above each lambda. Reordering or
    // adding a parameter means changing both, since invoke does not check the size of v.
    return {
        {"canny",
         "filterCvCanny",
         {{"lowThreshold", Kind::Integer, Default::Value, 50},
          {"highThreshold", Kind::Integer, Default::Value, 150}},
         [](void *f, const TFImage *in, TFImage *out, const std::vector<double> &v) {
             as<decltype(&filterCvCanny)>(f)(in, out, integer(v[0]), integer(v[1]));
         }},
        {"contours",
         "filterCvContours",
         {{"threshold", Kind::Integer, Default::Value, 128},
          {"filled", Kind::Integer, Default::Value, 1},
          {"approximate", Kind::Integer, Default::Value, 1},
          {"epsilon", Kind::Integer, Default::Value, 3}},
         [](void *f, const TFImage *in, TFImage *out, const std::vector<double> &v) {
             as<decltype(&filterCvContours)>(f)(in, out, integer(v[0]), integer(v[1]),
                                                integer(v[2]), integer(v[3]));
         }},
        {"dist-transform",
         "filterCvDistTransform",
         {{"threshold", Kind::Integer, Default::Value, 128}},
         [](void *f, const TFImage *in, TFImage *out, const std::vector<double> &v) {
             as<decltype(&filterCvDistTransform)>(f)(in, out, integer(v[0]));
         }},
        {"hough-circles",
         "filterCvHoughCircles",
         {},
         [](void *f, const TFImage *in, TFImage *out, const std::vector<double> &) {
             as<decltype(&filterCvHoughCircles)>(f)(in, out);
         }},
        {"hough-lines",
         "filterCvHoughLines2",
         {},
         [](void *f, const TFImage *in, TFImage *out, const std::vector<double> &) {
             as<decltype(&filterCvHoughLines2)>(f)(in, out);
         }},
        {"log-polar",
         "filterCvLogPolar",
         {{"centreX", Kind::Integer, Default::HalfWidth, 0},
          {"centreY", Kind::Integer, Default::HalfHeight, 0},
          {"magnitude", Kind::Float, Default::Value, 40},
          {"inverse", Kind::Integer, Default::Value, 0}},
         [](void *f, const TFImage *in, TFImage *out, const std::vector<double> &v) {
             as<decltype(&filterCvLogPolar)>(f)(in, out, integer(v[0]), integer(v[1]),
                                                static_cast<float>(v[2]), integer(v[3]));
         }},
        {"sobel",
         "filterCvSobel",
         {},
         [](void *f, const TFImage *in, TFImage *out, const std::vector<double> &) {
             as<decltype(&filterCvSobel)>(f)(in, out);
         }},
    };
}

double parseValue(const FilterParameter &parameter, const std::string &text)
{
    const char *first = text.c_str();
    const char *last = first + text.size();
    if (parameter.kind == Kind::Integer) {
        int32_t value = 0;
        const auto [end, error] = std::from_chars(first, last, value);
        // Requiring end == last refuses trailing characters, so "12x" fails although 12 was read.
        // A value outside 32 bits sets error.
        if (error == std::errc() && end == last && !text.empty())
            return value;
    } else {
        char *end = nullptr;
        // strtof reports a range error such as "1e99" only through errno and never clears it, so
        // an older error would make a good number fail. Empty text needs its own test below,
        // because there end equals last although nothing was read.
        errno = 0;
        const float value = std::strtof(first, &end);
        if (errno == 0 && end == last && !text.empty())
            return value;
    }
    throw std::invalid_argument(
        std::string(parameter.name) + " must be " +
        (parameter.kind == Kind::Integer ? "a 32-bit integer" : "a number") + ", not '" + text +
        "'");
}

double defaultValue(const FilterParameter &parameter, const TFImage &input)
{
    // A picture 641 pixels wide gives a centre of 320.
    switch (parameter.defaultKind) {
    // The centre pixel: whole pixels, as the filter takes integers.
    case Default::HalfWidth: return double(input.width / 2);   // NOLINT(bugprone-integer-division)
    case Default::HalfHeight: return double(input.height / 2); // NOLINT(bugprone-integer-division)
    case Default::Value: break;
    }
    return parameter.defaultValue;
}

} // namespace

const std::vector<FilterEntry> &filterCatalogue()
{
    // Built on the first call and kept until the program ends, so the pointers findFilter()
    // returns stay valid.
    static const std::vector<FilterEntry> catalogue = makeCatalogue();
    return catalogue;
}

const FilterEntry *findFilter(const std::string &name)
{
    for (const FilterEntry &entry : filterCatalogue())
        if (name == entry.name || name == entry.exportName)
            return &entry;
    return nullptr;
}

std::vector<double> parameterValues(const FilterEntry &filter,
                                    const std::vector<std::string> &texts, const TFImage &input)
{
    if (texts.size() > filter.parameters.size())
        throw std::invalid_argument(std::string(filter.name) + " takes at most " +
                                    std::to_string(filter.parameters.size()) + " parameters");
    std::vector<double> values;
    // Texts fill the parameters from the left, so only trailing ones can be left out: log-polar
    // with "10 20" gets centre (10, 20), magnitude 40 and inverse 0.
    for (size_t i = 0; i < filter.parameters.size(); ++i)
        values.push_back(i < texts.size() ? parseValue(filter.parameters[i], texts[i])
                                          : defaultValue(filter.parameters[i], input));
    return values;
}
