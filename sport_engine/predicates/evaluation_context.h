#pragma once

#include "core/json/json_members.h"

#include <nlohmann/json_fwd.hpp>

#include <string_view>

namespace zavro {

class ActionIndex;
class WorkBudget;

/// What a rule is evaluated against: the data that paths resolve in, and the actions and read
/// models the domain helpers look at. Immutable, and it owns nothing: every value it names must
/// outlive it. Paths resolve into `data` by reference, so a `var` of a list or map yields that
/// very object of the context, never a copy (lists and maps compare by identity).
class EvaluationContext
{
public:
    /// `budget` is shared by every evaluation of one projection; without one, each `evaluate`
    /// call gets a fresh budget of its own. `actionIndex` is used only when built from `actions`.
    EvaluationContext(const nlohmann::ordered_json &data, const nlohmann::ordered_json &actions,
                      const nlohmann::ordered_json &capabilities, WorkBudget *budget = nullptr,
                      const ActionIndex *actionIndex = nullptr);
    /// Data only: no actions, no read models.
    explicit EvaluationContext(const nlohmann::ordered_json &data, WorkBudget *budget = nullptr);

    const nlohmann::ordered_json &data() const { return *m_data; }
    const nlohmann::ordered_json &actions() const { return *m_actions; }
    const nlohmann::ordered_json &capabilities() const { return *m_capabilities; }
    WorkBudget *budget() const { return m_budget; }
    /// The index of `actions()`, or null when none was built for that list.
    const ActionIndex *actionIndex() const;

    /// The same context over other data.
    EvaluationContext withData(const nlohmann::ordered_json &data) const;
    EvaluationContext withBudget(WorkBudget *budget) const;

private:
    const nlohmann::ordered_json *m_data;
    const nlohmann::ordered_json *m_actions;
    const nlohmann::ordered_json *m_capabilities;
    WorkBudget *m_budget;
    const ActionIndex *m_actionIndex;
};

/// Shared immutable empty values for contexts that have no actions or read models.
const nlohmann::ordered_json &emptyJsonList();
const nlohmann::ordered_json &emptyJsonMap();
/// The member `key` of an object by reference, for rules that read on through nulls: null when
/// `map` is no object or has no such member (core's `jsonMember` gives a pointer instead).
const nlohmann::ordered_json &jsonMemberOrNull(const nlohmann::ordered_json &map,
                                               std::string_view key);
/// Whether `value` is a string of at least one character.
bool isNonEmptyJsonText(const nlohmann::ordered_json &value);

} // namespace zavro
