#pragma once

#include <string>

namespace zavro {

/// Whether `c` is one of the ASCII digits '0' to '9' (unlike `std::isdigit`, independent of the
/// locale and defined for every `char`).
constexpr bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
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
