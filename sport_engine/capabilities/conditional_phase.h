#pragma once

#include "sport_engine/capabilities/capability_contract.h"
#include "sport_engine/predicates/engine.h"

namespace zavro {

/// Switches on the capabilities it wraps once its trigger rule holds, for overtime or a tie-break;
/// it never switches off.
class ConditionalPhase : public CapabilityContract
{
public:
    /// Rules are evaluated with `predicateEngine`; by default an engine with the domain helpers.
    explicit ConditionalPhase(Engine predicateEngine = Engine{});
    const std::string &type() const override;
    nlohmann::ordered_json init(const nlohmann::ordered_json &config,
                                const ReducerContext &context) const override;
    nlohmann::ordered_json apply(const nlohmann::ordered_json &state,
                                 const nlohmann::ordered_json &action, const std::string &op,
                                 const nlohmann::ordered_json &args,
                                 const ReducerContext &context) const override;
    nlohmann::ordered_json readModel(const nlohmann::ordered_json &state) const override;
    nlohmann::ordered_json uiContribution() const override;

private:
    Engine m_engine;
};

} // namespace zavro
