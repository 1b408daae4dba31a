/*
 * Declares a capability with no fields of its own: the count travels in the JSON state that init
 * creates, apply takes and returns, and readModel turns into a view.
 */
#pragma once

#include "sport_engine/capabilities/capability_contract.h"

namespace zavro {

/// Counts outs (or any count) up to a threshold.
class OutCounter : public CapabilityContract
{
public:
    const std::string &type() const override;
    nlohmann::ordered_json init(const nlohmann::ordered_json &config,
                                const ReducerContext &context) const override;
    // The new state is the return value, so a caller that drops it loses the step.
    nlohmann::ordered_json apply(const nlohmann::ordered_json &state,
                                 const nlohmann::ordered_json &action, const std::string &op,
                                 const nlohmann::ordered_json &args,
                                 const ReducerContext &context) const override;
    nlohmann::ordered_json readModel(const nlohmann::ordered_json &state) const override;
    nlohmann::ordered_json uiContribution() const override;
};

} // namespace zavro
