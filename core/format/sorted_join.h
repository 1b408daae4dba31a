#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zavro {

/// `parts` sorted and joined with `separator` between them: a text that names the same set of
/// parts the same way, whatever order they came in.
std::string sortedJoin(std::vector<std::string> parts, std::string_view separator);

} // namespace zavro
