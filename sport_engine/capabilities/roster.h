#pragma once

#include "sport_engine/capabilities/capability_contract.h"

namespace zavro {

/// The line-up of every party: one slot per position, optionally as many bench slots, each with a
/// shirt number and a name.
class Roster : public CapabilityContract
{
public:
    const std::string &type() const override;
    nlohmann::ordered_json init(const nlohmann::ordered_json &config,
                                const ReducerContext &context) const override;
    nlohmann::ordered_json apply(const nlohmann::ordered_json &state,
                                 const nlohmann::ordered_json &action, const std::string &op,
                                 const nlohmann::ordered_json &args,
                                 const ReducerContext &context) const override;
    /// Changes only the slots an operation names: a substitution copies no other slot.
    bool applyInPlace(nlohmann::ordered_json &state, const nlohmann::ordered_json &action,
                      const std::string &op, const nlohmann::ordered_json &args,
                      const ReducerContext &context) const override;
    nlohmann::ordered_json readModel(const nlohmann::ordered_json &state) const override;
    nlohmann::ordered_json uiContribution() const override;
};

} // namespace zavro
