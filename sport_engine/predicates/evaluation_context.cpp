/*
 * Binds a rule's inputs by address and derives variants of that binding, so switching data or
 * budget copies five pointers and no JSON. The shared empty values and the null-tolerant member
 * lookup let callers read on through absent parts without testing for them first.
 */
#include "sport_engine/predicates/evaluation_context.h"

#include "sport_engine/predicates/action_index.h"

#include <nlohmann/json.hpp>

namespace zavro {

EvaluationContext::EvaluationContext(const nlohmann::ordered_json &data,
                                     const nlohmann::ordered_json &actions,
                                     const nlohmann::ordered_json &capabilities, WorkBudget *budget,
                                     const ActionIndex *actionIndex)
    : m_data(&data), m_actions(&actions), m_capabilities(&capabilities), m_budget(budget),
      m_actionIndex(actionIndex)
{}

EvaluationContext::EvaluationContext(const nlohmann::ordered_json &data, WorkBudget *budget)
    : EvaluationContext(data, emptyJsonList(), emptyJsonMap(), budget)
{}

const ActionIndex *EvaluationContext::actionIndex() const
{
    // Compares addresses, not contents: an index built from an equal but separate list is ignored,
    // since its entries would describe other objects than those in `actions()`.
    return m_actionIndex && &m_actionIndex->actions() == m_actions ? m_actionIndex : nullptr;
}

EvaluationContext EvaluationContext::withData(const nlohmann::ordered_json &data) const
{
    // The copy keeps the actions pointer and index together, so the index stays usable, and it
    // draws on the same budget object.
    auto copy = *this;
    copy.m_data = &data;
    return copy;
}

EvaluationContext EvaluationContext::withBudget(WorkBudget *budget) const
{
    auto copy = *this;
    copy.m_budget = budget;
    return copy;
}

const nlohmann::ordered_json &emptyJsonList()
{
    // Static storage lets a context keep this address for the whole run.
    static const nlohmann::ordered_json value = nlohmann::ordered_json::array();
    return value;
}

const nlohmann::ordered_json &emptyJsonMap()
{
    static const nlohmann::ordered_json value = nlohmann::ordered_json::object();
    return value;
}

const nlohmann::ordered_json &jsonMemberOrNull(const nlohmann::ordered_json &map,
                                               std::string_view key)
{
    if (!map.is_object())
        return nullJson();
    const auto it = map.find(key);
    return it == map.end() ? nullJson() : *it;
}

bool isNonEmptyJsonText(const nlohmann::ordered_json &value)
{
    return value.is_string() && !value.get_ref<const std::string &>().empty();
}

} // namespace zavro
