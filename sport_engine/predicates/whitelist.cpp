/*
 * Holds the operator and helper names in two constant tables and looks a name up by exact,
 * case-sensitive comparison, core names first.
 */
#include "sport_engine/predicates/whitelist.h"

#include <algorithm>

namespace zavro {

const std::array<std::string_view, 33> &Whitelist::coreOperators()
{
    // The count is part of the type here and in the header, so adding a name means raising it in
    // both. A count larger than the list would fill up with empty names, and `isAllowed` would
    // then accept an empty one.
    static constexpr std::array<std::string_view, 33> names = {
        "==",   "===", "!=",    "!==", "<",       "<=",           ">",      ">=",     "and", "or",
        "not",  "!",   "if",    "var", "missing", "missing_some", "+",      "-",      "*",   "/",
        "%",    "min", "max",   "in",  "merge",   "map",          "filter", "reduce", "all", "some",
        "none", "cat", "substr"};
    return names;
}

const std::array<std::string_view, 7> &Whitelist::helperNames()
{
    static constexpr std::array<std::string_view, 7> names = {
        "event_seen",    "event_count_of_type", "event_seen_in_phase",  "score_tied",
        "current_party", "phase_terminated",    "capability_terminated"};
    return names;
}

bool Whitelist::isAllowed(std::string_view name)
{
    const auto &core = coreOperators();
    const auto &helpers = helperNames();
    return std::find(core.begin(), core.end(), name) != core.end() ||
           std::find(helpers.begin(), helpers.end(), name) != helpers.end();
}

} // namespace zavro
