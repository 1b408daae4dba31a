#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace zavro {

/// `args[key]` unless null, else the action's `metadata[key]` (null when absent).
nlohmann::ordered_json resolveArg(const nlohmann::ordered_json &action,
                                  const nlohmann::ordered_json &args, const std::string &key);
/// The first text of `args.party_id`, the action's `metadata.party_id` and its `entityId`;
/// null when none is a text.
nlohmann::ordered_json resolvePartyId(const nlohmann::ordered_json &action,
                                      const nlohmann::ordered_json &args);
/// The ids of the parties in order; a party without a text id throws `std::invalid_argument`.
std::vector<std::string> partyIds(const nlohmann::ordered_json &parties);

} // namespace zavro
