#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace zavro {

class ReducerContext;

/// One rule unit of a sport (a clock, a score slot, ...). It keeps nothing between calls:
/// everything it needs is in the state it is handed, and every operation returns a new state.
/// Configuration errors are thrown as `std::invalid_argument` whose text begins with the type
/// name and " config: ".
class CapabilityContract
{
public:
    virtual ~CapabilityContract() = default;

    virtual const std::string &type() const = 0;
    /// The initial state. `context` has the effective parties, the read models initialised so
    /// far, no actions and zero counters.
    virtual nlohmann::ordered_json init(const nlohmann::ordered_json &config,
                                        const ReducerContext &context) const = 0;
    /// The state after `op` with `args` for `action`; an unknown op returns `state` unchanged.
    virtual nlohmann::ordered_json apply(const nlohmann::ordered_json &state,
                                         const nlohmann::ordered_json &action,
                                         const std::string &op, const nlohmann::ordered_json &args,
                                         const ReducerContext &context) const = 0;
    /// `apply` on a state the caller owns, changed where it lies; false when the state stayed as
    /// it was, so that the caller keeps its read model instead of building it again. The default
    /// takes `apply`'s state and always reports a change; a type with a large state overrides it
    /// so that an operation copies nothing of what it leaves alone.
    virtual bool applyInPlace(nlohmann::ordered_json &state, const nlohmann::ordered_json &action,
                              const std::string &op, const nlohmann::ordered_json &args,
                              const ReducerContext &context) const;
    /// What predicates, other capabilities and the manifest see of a state.
    virtual nlohmann::ordered_json readModel(const nlohmann::ordered_json &state) const = 0;
    /// {"widgets": [...], "operator_controls": [...]}: the type's defaults for the manifest.
    virtual nlohmann::ordered_json uiContribution() const = 0;
};

} // namespace zavro
