#pragma once

#include "sport_engine/capabilities/capability_contract.h"
#include "sport_engine/capabilities/capability_registry.h"

namespace zavro::test {

/// A counting capability standing in for the built-in types. Config {"start": integer,
/// "limit": integer}; ops "increment" (by the `by` argument, else 1), "reset", and
/// "increment_if" (by 1 when the `when` rule holds over the predicate context). Its state
/// records what the last call saw of its context, so tests can check what the run hands over.
class CounterCapability : public CapabilityContract
{
public:
    const std::string &type() const override;
    nlohmann::ordered_json init(const nlohmann::ordered_json &config,
                                const ReducerContext &context) const override;
    nlohmann::ordered_json apply(const nlohmann::ordered_json &state,
                                 const nlohmann::ordered_json &action, const std::string &op,
                                 const nlohmann::ordered_json &args,
                                 const ReducerContext &context) const override;
    nlohmann::ordered_json readModel(const nlohmann::ordered_json &state) const override;
    nlohmann::ordered_json uiContribution() const override;
};

/// Stands in for a conditional phase: "evaluate_trigger" turns `active` on once an action of
/// the config's `trigger` event type is reduced; `wraps` is the config's list.
class PhaseStandIn : public CapabilityContract
{
public:
    const std::string &type() const override;
    nlohmann::ordered_json init(const nlohmann::ordered_json &config,
                                const ReducerContext &context) const override;
    nlohmann::ordered_json apply(const nlohmann::ordered_json &state,
                                 const nlohmann::ordered_json &action, const std::string &op,
                                 const nlohmann::ordered_json &args,
                                 const ReducerContext &context) const override;
    nlohmann::ordered_json readModel(const nlohmann::ordered_json &state) const override;
    nlohmann::ordered_json uiContribution() const override;
};

/// Stands in for a roster: its read model's `subjects` is the config's list.
class RosterStandIn : public CapabilityContract
{
public:
    const std::string &type() const override;
    nlohmann::ordered_json init(const nlohmann::ordered_json &config,
                                const ReducerContext &context) const override;
    nlohmann::ordered_json apply(const nlohmann::ordered_json &state,
                                 const nlohmann::ordered_json &action, const std::string &op,
                                 const nlohmann::ordered_json &args,
                                 const ReducerContext &context) const override;
    nlohmann::ordered_json readModel(const nlohmann::ordered_json &state) const override;
    nlohmann::ordered_json uiContribution() const override;
};

/// Counter, ConditionalPhase and Roster.
CapabilityRegistry testRegistry();

} // namespace zavro::test
