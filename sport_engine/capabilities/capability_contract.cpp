/*
 * Supplies the default in-place update by delegating to `apply`, so a type that implements only
 * the copying operation can still be driven through `applyInPlace`.
 */
#include "sport_engine/capabilities/capability_contract.h"

#include <nlohmann/json.hpp>

namespace zavro {

bool CapabilityContract::applyInPlace(nlohmann::ordered_json &state,
                                      const nlohmann::ordered_json &action, const std::string &op,
                                      const nlohmann::ordered_json &args,
                                      const ReducerContext &context) const
{
    state = apply(state, action, op, args, context);
    return true;
}

} // namespace zavro
