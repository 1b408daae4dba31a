#pragma once

#include <string>

namespace zavro {

/// The last non-empty segment of the path of `uri`, as the URL parser decodes it (query and
/// fragment left out); "" for a path without any.
std::string lastUrlPathSegment(const std::string &uri);

} // namespace zavro
