#pragma once

#include <string>
#include <string_view>

namespace zavro {

/// Every byte as "%XX" (upper-case hex) except ASCII letters, digits, "-._~" and the bytes in
/// `alsoKept` (a URI component as browsers write it keeps "!*'()" too).
std::string percentEncoded(std::string_view text, std::string_view alsoKept = {});

/// A value of an HTML form body or query: as `percentEncoded`, but a blank as "+".
std::string formEncoded(std::string_view text);

} // namespace zavro
