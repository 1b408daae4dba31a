#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zavro {

/// The user id of the signed-in account, read from the latest account state without waiting; none
/// while nobody is signed in. Writers stamp it as the owner of the documents they create.
using SignedInUserId = std::function<std::optional<std::string>()>;

} // namespace zavro
