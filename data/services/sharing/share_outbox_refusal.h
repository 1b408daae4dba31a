#pragma once

#include "core/result/failure.h"

#include <string>
#include <string_view>

namespace zavro {

/// The peer refused the row for good (404, 410, 422): retrying cannot help, so the outbox
/// records it and goes on with the next row instead of blocking the rows behind it. Network
/// failures, 5xx, 401 and 429 are passing and stop the drain.
bool isPermanentRefusal(const Failure &failure);

/// A share code or token as logs show it: its first two characters and "…". The code is the
/// bearer of the link behind it.
std::string maskedShareCode(std::string_view code);

} // namespace zavro
