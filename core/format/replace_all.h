#pragma once

#include <string>

namespace zavro {

/// Replaces every occurrence of `from` in `text` with `to`, left to right; the text that `to`
/// brings in is not searched again, so "&" to "&amp;" ends. `from` must not be empty.
void replaceAll(std::string &text, const std::string &from, const std::string &to);

} // namespace zavro
