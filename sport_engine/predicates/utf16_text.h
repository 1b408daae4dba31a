#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zavro {

/// UTF-8 text as UTF-16 code units, where rules count lengths and positions. A malformed byte
/// becomes U+FFFD.
std::u16string toUtf16(std::string_view text);
/// Back to UTF-8; a lone surrogate (a slice through a pair) becomes U+FFFD, so the result is
/// always valid UTF-8.
std::string fromUtf16(std::u16string_view text);
/// Appends one code point as UTF-8 (a surrogate or a value past U+10FFFF as U+FFFD).
void appendUtf8(std::string &out, char32_t codePoint);
/// Decodes the code point at `pos` and moves past it; a malformed sequence is one U+FFFD byte.
char32_t decodeUtf8At(std::string_view text, std::size_t &pos);

} // namespace zavro
