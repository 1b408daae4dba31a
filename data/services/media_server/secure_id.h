#pragma once

#include <string>

namespace zavro {

/// A version 4 UUID in its text form, drawn from the process-wide secure generator: ids that name
/// playback handles and credentials must not be guessable by another local process.
std::string secureRandomUuid();

} // namespace zavro
