#pragma once

#include <string>
#include <string_view>

namespace zavro {

/// The text without leading and trailing white space (ASCII blanks, tabs and line breaks).
std::string trimmedText(std::string_view text);

} // namespace zavro
