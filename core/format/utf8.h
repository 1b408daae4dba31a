#pragma once

#include <string_view>

namespace zavro {

/// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, at most
/// U+10FFFF.
bool isValidUtf8(std::string_view text);

} // namespace zavro
