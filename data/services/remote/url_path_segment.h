#pragma once

#include "core/result/result.h"

#include <string>
#include <string_view>

namespace zavro {

/// An id from a peer or the user put into a URL path as exactly one segment: percent-encoded
/// except for letters, digits and "-._~". Empty text, ".", or text holding "/", "\", "..", "?",
/// "#" or a control character is a Validation failure naming `what`, so no request is made with
/// it.
Result<std::string> encodePathSegment(std::string_view id, std::string_view what);

} // namespace zavro
