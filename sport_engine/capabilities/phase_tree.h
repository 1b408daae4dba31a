#pragma once

#include "sport_engine/capabilities/capability_contract.h"

namespace zavro {

/// A tree of named phases (sequences, loops, parallel and atomic phases) through which a match
/// advances one step at a time, for sports no standard capability describes.
class PhaseTree : public CapabilityContract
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

} // namespace zavro
