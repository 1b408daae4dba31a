#pragma once

namespace zavro {

/// Whether `c` is one of the ASCII digits '0' to '9' (unlike `std::isdigit`, independent of the
/// locale and defined for every `char`).
constexpr bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace zavro
