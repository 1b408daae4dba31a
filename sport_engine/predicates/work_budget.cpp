/*
 * Counts work units down and throws at the first charge that does not fit; `spendOn` prices a
 * value node by node through `copyUnits`, so a large value stops the walk as soon as the units run
 * out.
 */
#include "sport_engine/predicates/work_budget.h"

#include "sport_engine/predicates/predicate_exception.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace zavro {

void WorkBudget::spend(std::uint64_t units, const std::string &where)
{
    if (units > m_remaining) {
        // Makes `spent` equal `limit` from here on, which the reducer relies on to tell a spent
        // budget from other rule errors.
        m_remaining = 0;
        throw PredicateException::invalidArgs(where, "work budget of " + std::to_string(m_limit) +
                                                         " steps per projection exceeded");
    }
    m_remaining -= units;
}

void WorkBudget::spendOn(const nlohmann::ordered_json &value, const std::string &where)
{
    std::vector<const nlohmann::ordered_json *> pending{&value};
    while (!pending.empty()) {
        const auto *node = pending.back();
        pending.pop_back();
        spend(copyUnits(*node), where);
        if (node->is_array() || node->is_object())
            for (const auto &child : *node)
                pending.push_back(&child);
    }
}

std::uint64_t WorkBudget::copyUnits(const nlohmann::ordered_json &node)
{
    if (!node.is_string())
        return 1;
    // A text of 40 bytes costs 1 + 40 / 16 = 3 units.
    return 1 + node.get_ref<const std::string &>().size() / copiedTextBytesPerUnit;
}

} // namespace zavro
