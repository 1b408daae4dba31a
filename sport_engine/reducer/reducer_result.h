#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace zavro {

/// The state of a match after one replay of all its actions.
struct ReducerResult
{
    /// "live" or "completed".
    std::string engineStatus = "live";
    /// Capability id to state and to read model, in order of initialisation.
    nlohmann::ordered_json capabilityStates = nlohmann::ordered_json::object();
    nlohmann::ordered_json capabilityReadModels = nlohmann::ordered_json::object();
    /// {"last_reduced_hlc", "actions_total", "actions_tombstoned", "actions_synthetic"}.
    nlohmann::ordered_json meta = nlohmann::ordered_json::object();
    /// Null while live; a map of text to text once completed.
    nlohmann::ordered_json terminationReason;
    /// Hook rejections, in the order they arose.
    std::vector<std::string> warnings;
    nlohmann::ordered_json metrics = nlohmann::ordered_json::object();

    nlohmann::ordered_json toJson() const;
    bool operator==(const ReducerResult &) const = default;
};

} // namespace zavro
