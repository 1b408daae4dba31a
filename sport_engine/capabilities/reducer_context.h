#pragma once

#include "sport_engine/predicates/evaluation_context.h"

#include <nlohmann/json_fwd.hpp>

namespace zavro {

class ActionIndex;
class WorkBudget;

/// What a capability is given at one point of a run: the parties, the read models of the
/// capabilities initialised so far, the action list and the run's counters. It refers to the
/// run's own values (nothing is copied per call) and is valid only during the call it is passed
/// to.
class ReducerContext
{
public:
    /// `root` is a map holding "parties", "capabilities" and "meta"; it is also the data that
    /// predicates see.
    ReducerContext(const nlohmann::ordered_json &root, const nlohmann::ordered_json &actions,
                   WorkBudget *budget = nullptr, const ActionIndex *actionIndex = nullptr);

    const nlohmann::ordered_json &parties() const { return *m_parties; }
    const nlohmann::ordered_json &capabilities() const { return *m_capabilities; }
    const nlohmann::ordered_json &actions() const { return *m_actions; }
    const nlohmann::ordered_json &meta() const { return *m_meta; }
    WorkBudget *budget() const { return m_budget; }

    /// The predicate form: the root as data, the actions and the read models.
    EvaluationContext toPredicateContext() const;

    /// A root map of the three keys, for contexts built outside a run.
    static nlohmann::ordered_json makeRoot(nlohmann::ordered_json parties,
                                           nlohmann::ordered_json capabilities,
                                           nlohmann::ordered_json meta);

private:
    const nlohmann::ordered_json *m_root;
    const nlohmann::ordered_json *m_parties;
    const nlohmann::ordered_json *m_capabilities;
    const nlohmann::ordered_json *m_meta;
    const nlohmann::ordered_json *m_actions;
    WorkBudget *m_budget;
    const ActionIndex *m_actionIndex;
};

} // namespace zavro
