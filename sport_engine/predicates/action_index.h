#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace zavro {

/// Event counts of one action list, built once per run so that the event helpers answer in
/// constant time instead of scanning every action for every condition.
class ActionIndex
{
public:
    explicit ActionIndex(const nlohmann::ordered_json &actions);

    /// The list this index was built from; a context uses the index only for that very list.
    const nlohmann::ordered_json &actions() const { return *m_actions; }
    std::int64_t count(std::string_view eventType) const;
    bool seenInPhase(std::string_view eventType, std::string_view periodRef) const;

private:
    const nlohmann::ordered_json *m_actions;
    std::unordered_map<std::string, std::int64_t> m_counts;
    std::unordered_set<std::string> m_phasePairs;
};

} // namespace zavro
