#pragma once

#include <string_view>

namespace zavro {

/// Compares two UTF-8 texts by their UTF-16 code units: negative, zero or positive. This is the
/// order every device agrees on for node ids, tie-breaks and canonical key order; it differs from
/// byte order where a character above U+FFFF meets one in U+E000..U+FFFF (the surrogate sorts
/// first). A malformed byte counts as the code point of its own value, so any input has an order.
int compareUtf16(std::string_view a, std::string_view b);

inline bool lessUtf16(std::string_view a, std::string_view b)
{
    return compareUtf16(a, b) < 0;
}

} // namespace zavro
