#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// Whether `c` is one of the ASCII digits '0' to '9' (unlike `std::isdigit`, independent of the
/// locale and defined for every `char`).
constexpr bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// Whether `text` is one or more ASCII digits and nothing else (no sign, no blank).
inline bool isAsciiDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

/// The number a run of ASCII digits writes, leading zeros allowed; none for an empty text, any
/// other byte (also a sign) or a number past 64 bits.
inline std::optional<std::uint64_t> asciiDigitsValue(std::string_view digits)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

/// `text` with the ASCII letters 'A' to 'Z' made lower case and every other byte kept (unlike
/// `std::tolower`, independent of the locale, and UTF-8 stays intact).
inline std::string asciiLowercase(std::string text)
{
    for (auto &c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace zavro
