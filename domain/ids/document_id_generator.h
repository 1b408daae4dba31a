#pragma once

#include <string>
#include <string_view>

namespace zavro {

// Every new document id of the domain is drawn here, from the process-wide secure generator
// (QRandomGenerator::system()): ids name documents on every device of an organisation, so they
// must not repeat and must not be guessable from a seed.

/// A random version 4 UUID in lower-case text form (36 characters with hyphens).
std::string newUuidV4();
/// `prefix` followed by 12 characters drawn uniformly from a to z and 0 to 9 ("session_", ...).
std::string newPrefixedDocumentId(std::string_view prefix);

} // namespace zavro
