#pragma once

#include "domain/features/account/membership_hint.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>

namespace zavro {

/// Reads the membership-summary answer (lower camel case keys, "data" or the answer itself)
/// leniently into a hint stamped `fetchedAt`; it never fails on content.
MembershipHint membershipHintFromAnswer(const nlohmann::ordered_json &answer,
                                        std::chrono::system_clock::time_point fetchedAt);

} // namespace zavro
