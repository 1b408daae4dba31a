#pragma once

#include <string>
#include <string_view>

class QString;

namespace zavro {

/// The blanks of the C locale: space, tab, line feed, carriage return, form feed, vertical tab.
inline constexpr std::string_view asciiBlanks = " \t\n\r\f\v";

/// `text` without the bytes of `blanks` at either end: for protocol and file text, where only
/// ASCII blanks separate.
std::string_view trimmedView(std::string_view text, std::string_view blanks = asciiBlanks);
/// The same as an owned text.
std::string trimmed(std::string_view text, std::string_view blanks = asciiBlanks);
/// UTF-8 `text` without Unicode white space at either end (a no-break space too), as a user's
/// entry is cut before it is checked or stored.
std::string trimmedUnicode(std::string_view text);
std::string trimmedUnicode(const QString &text);

} // namespace zavro
