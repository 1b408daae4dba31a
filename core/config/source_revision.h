#pragma once

#include <string>
#include <string_view>

namespace zavro {

/// The source revision this build was made from, as the configure step read it from git: 40
/// lower-case hexadecimal digits, or "unknown" for a build outside a git checkout.
std::string sourceRevision();

/// `text` as a revision: 40 hexadecimal digits (white space around them dropped), lower-cased;
/// anything else is "unknown".
std::string revisionOrUnknown(std::string_view text);

} // namespace zavro
