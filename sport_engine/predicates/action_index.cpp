/*
 * Walks the action list once and keeps a count per event type and a set of type and period pairs,
 * which the two queries then look up. The index holds a pointer to the list, so the list must
 * outlive it, and later changes to the list do not show.
 */
#include "sport_engine/predicates/action_index.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

// Length-prefixed, so that no event type and period ref pair reads like another.
std::string pairKey(std::string_view eventType, std::string_view periodRef)
{
    // "ab" with "c" gives "2:abc", while "a" with "bc" gives "1:abc".
    std::string key = std::to_string(eventType.size());
    key += ':';
    key += eventType;
    key += periodRef;
    return key;
}

} // namespace

ActionIndex::ActionIndex(const nlohmann::ordered_json &actions) : m_actions(&actions)
{
    if (!actions.is_array())
        return;
    for (const auto &action : actions) {
        if (!action.is_object())
            continue;
        const auto type = action.find("eventType");
        if (type == action.end() || !type->is_string())
            continue;
        const auto &typeText = type->get_ref<const std::string &>();
        // Counted before the period is read: an action without a text period adds to the count but
        // to no pair.
        ++m_counts[typeText];
        const auto period = action.find("periodRef");
        if (period != action.end() && period->is_string())
            m_phasePairs.insert(pairKey(typeText, period->get_ref<const std::string &>()));
    }
}

std::int64_t ActionIndex::count(std::string_view eventType) const
{
    const auto it = m_counts.find(std::string(eventType));
    return it == m_counts.end() ? 0 : it->second;
}

bool ActionIndex::seenInPhase(std::string_view eventType, std::string_view periodRef) const
{
    return m_phasePairs.count(pairKey(eventType, periodRef)) > 0;
}

} // namespace zavro
