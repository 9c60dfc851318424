// The values options take: a whole text as a number, and the refusal that
// names the option, what it needs and what it got.
#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

inline std::invalid_argument badValue(std::string_view name, std::string_view wanted,
                                      std::string_view value)
{
    return std::invalid_argument(std::string(name) + " needs " + std::string(wanted) + " (got \"" +
                                 std::string(value) + "\")");
}

// The whole of text as a T, or nothing.
template <class T>
std::optional<T> numberOf(std::string_view text)
{
    T number{};
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return number;
}

// The same, refusing infinities and NaN.
template <class T>
std::optional<T> finiteNumberOf(std::string_view text)
{
    const std::optional<T> number = numberOf<T>(text);
    if constexpr (std::is_floating_point_v<T>)
        if (number && !std::isfinite(*number))
            return std::nullopt;
    return number;
}
