#pragma once

#include "sport_engine/capabilities/capability_registry.h"
#include "sport_engine/metrics/metrics_computer.h"
#include "sport_engine/predicates/engine.h"
#include "sport_engine/reducer/hook_runner.h"
#include "sport_engine/reducer/reducer_result.h"

#include <nlohmann/json_fwd.hpp>

namespace zavro {

class WorkBudget;

/// Replays a session's actions in clock order through a sport definition's capabilities, hooks
/// and wiring, then evaluates termination and metrics. Pure and synchronous: nothing is kept
/// between runs, so one reducer serves every session, one call after the other.
class Reducer
{
public:
    explicit Reducer(CapabilityRegistry registry = CapabilityRegistry::defaults());

    /// Throws what the definition's data makes impossible (unknown capability types, capability
    /// configuration errors, malformed hooks, `PredicateException`, `MetricException`, a
    /// `__synthetic` that is not a boolean). `budget` bounds the rule work of the run; without
    /// one, the run has a budget of its own.
    ReducerResult run(const nlohmann::ordered_json &parties,
                      const nlohmann::ordered_json &sessionActions,
                      const nlohmann::ordered_json &definition, WorkBudget *budget = nullptr) const;

    const CapabilityRegistry &registry() const { return m_registry; }

private:
    CapabilityRegistry m_registry;
    HookRunner m_hooks;
    Engine m_engine;
    MetricsComputer m_metrics;
};

} // namespace zavro
