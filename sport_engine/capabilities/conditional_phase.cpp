/*
 * A one-way switch: `init` checks and stores the trigger, `evaluate_trigger` tests it against the
 * current context, and the first success sets `active` for good. Nothing here touches the wrapped
 * capabilities; their ids are only stored and published next to `active` through `readModel`.
 */
#include "sport_engine/capabilities/conditional_phase.h"

#include "sport_engine/capabilities/capability_values.h"
#include "sport_engine/capabilities/reducer_context.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace zavro {

using Json = nlohmann::ordered_json;

ConditionalPhase::ConditionalPhase(Engine predicateEngine) : m_engine(std::move(predicateEngine)) {}

const std::string &ConditionalPhase::type() const
{
    static const std::string name = "ConditionalPhase";
    return name;
}

Json ConditionalPhase::init(const Json &config, const ReducerContext &) const
{
    const Json &trigger = fieldOf(config, "trigger");
    // An empty object is refused at setup, so a phase cannot be configured without a condition.
    if (!trigger.is_object() || trigger.empty())
        throw std::invalid_argument(
            "ConditionalPhase config: trigger must be a non-empty predicate object");
    const Json &wraps = fieldOf(config, "wraps");
    if (!wraps.is_array())
        throw std::invalid_argument(
            "ConditionalPhase config: wraps must be an array of capability ids");
    // The list itself may be empty; only its entries are checked, and only for being non-empty
    // texts, not for naming an existing capability.
    for (const auto &id : wraps) {
        if (!id.is_string() || id.get_ref<const std::string &>().empty())
            throw std::invalid_argument(
                "ConditionalPhase config: every wraps entry must be a non-empty string");
    }
    Json state = Json::object();
    state["trigger"] = trigger;
    state["wraps"] = wraps;
    state["active"] = false;
    state["activated_at"] = nullptr;
    return state;
}

Json ConditionalPhase::apply(const Json &state, const Json &action, const std::string &op,
                             const Json &, const ReducerContext &context) const
{
    if (op != "evaluate_trigger" || !state.is_object())
        return state;
    // Once active, the trigger is not tested again, which keeps `activated_at` at the first
    // activation even when the condition later holds anew.
    if (fieldOf(state, "active") == true)
        return state;
    const Json &trigger = fieldOf(state, "trigger");
    // The object check comes first so that the engine is not handed a missing trigger.
    if (!trigger.is_object() || !m_engine.test(trigger, context.toPredicateContext()))
        return state;
    Json next = state;
    next["active"] = true;
    // Null when the action has no text `hlc`, so `active` and not this field tells whether the
    // phase is on.
    next["activated_at"] = textOrNull(fieldOf(action, "hlc"));
    return next;
}

Json ConditionalPhase::readModel(const Json &state) const
{
    const Json &wraps = fieldOf(state, "wraps");
    Json model = Json::object();
    model["active"] = booleanOr(fieldOf(state, "active"), false);
    model["activated_at"] = textOrNull(fieldOf(state, "activated_at"));
    model["wraps"] = wraps.is_array() ? wraps : Json::array();
    return model;
}

Json ConditionalPhase::uiContribution() const
{
    // Both keys are present though empty, giving the same shape as types that do contribute
    // widgets.
    Json contribution = Json::object();
    contribution["widgets"] = Json::array();
    contribution["operator_controls"] = Json::array();
    return contribution;
}

} // namespace zavro
