/*
 * Tracks the position in a game of numbered iterations, split into halves, as a JSON state that is
 * passed in and returned rather than kept in the object. init builds that state from the config,
 * apply moves it on `advance_half`, `advance_iteration` or `concede`, and readModel picks out what
 * a view needs. Once `terminated` is true, apply hands the state back unchanged. The predicate
 * engine is consulted when the regular iterations are used up, to choose between an extra
 * iteration and the end.
 */
#include "sport_engine/capabilities/inning_loop.h"

#include "sport_engine/capabilities/capability_values.h"
#include "sport_engine/capabilities/reducer_context.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace zavro {

using Json = nlohmann::ordered_json;

InningLoop::InningLoop(Engine predicateEngine) : m_engine(std::move(predicateEngine)) {}

const std::string &InningLoop::type() const
{
    static const std::string name = "InningLoop";
    return name;
}

Json InningLoop::init(const Json &config, const ReducerContext &) const
{
    const auto iterations = integerOf(fieldOf(config, "iteration_count"));
    if (!iterations || *iterations < 1)
        throw std::invalid_argument(
            "InningLoop config: iteration_count must be a positive integer");
    const auto halves = integerOf(fieldOf(config, "halves_per_iteration"));
    if (!halves || *halves < 1)
        throw std::invalid_argument(
            "InningLoop config: halves_per_iteration must be a positive integer");
    Json state = Json::object();
    state["iteration_count"] = *iterations;
    state["halves_per_iteration"] = *halves;
    // Stored as given, without a check. A value that is not an object makes advanceIteration end
    // the loop at the regular count.
    state["extra_iterations_when"] = fieldOf(config, "extra_iterations_when");
    state["current_iteration"] = 1;
    state["current_half"] = 1;
    state["in_extra"] = false;
    state["terminated"] = false;
    state["conceded_party"] = nullptr;
    return state;
}

Json InningLoop::apply(const Json &state, const Json &action, const std::string &op,
                       const Json &args, const ReducerContext &context) const
{
    if (!state.is_object() || fieldOf(state, "terminated") == true)
        return state;
    if (op == "advance_half") {
        const std::int64_t half = integerOr(fieldOf(state, "current_half"), 1);
        // With two halves, 1 becomes 2, and the next call goes to advanceIteration, which starts
        // again at 1. The comparison also keeps `half + 1` from overflowing.
        if (half < integerOr(fieldOf(state, "halves_per_iteration"), 1)) {
            Json next = state;
            next["current_half"] = half + 1;
            return next;
        }
        return advanceIteration(state, context);
    }
    if (op == "advance_iteration")
        return advanceIteration(state, context);
    if (op == "concede") {
        Json party = fieldOf(args, "party_id");
        if (!party.is_string())
            party = fieldOf(fieldOf(action, "metadata"), "party_id");
        // A concession that names no party in the arguments or the metadata is ignored, so the
        // game goes on.
        if (!party.is_string())
            return state;
        Json next = state;
        next["conceded_party"] = std::move(party);
        next["terminated"] = true;
        return next;
    }
    return state;
}

Json InningLoop::advanceIteration(const Json &state, const ReducerContext &context) const
{
    Json next = state;
    next["current_half"] = 1;
    const std::int64_t iteration = integerOr(fieldOf(state, "current_iteration"), 1);
    if (iteration < integerOr(fieldOf(state, "iteration_count"), 1)) {
        next["current_iteration"] = iteration + 1;
        return next;
    }
    const Json &extra = fieldOf(state, "extra_iterations_when");
    // With iteration_count 9, leaving iteration 9 gets here, and so does leaving 10 or later, so
    // the condition is tested anew before each extra iteration. It sees the caller's context, not
    // the changes in `next`.
    if (extra.is_object() && m_engine.test(extra, context.toPredicateContext())) {
        // Unlike the regular branch, nothing has bounded `iteration` from above here, so the
        // addition saturates.
        next["current_iteration"] = saturatingAdd(iteration, 1);
        next["in_extra"] = true;
        return next;
    }
    // current_iteration stays at the last one reached, while current_half is already back at 1.
    next["terminated"] = true;
    return next;
}

Json InningLoop::readModel(const Json &state) const
{
    Json model = Json::object();
    model["current_iteration"] = integerOr(fieldOf(state, "current_iteration"), 1);
    model["current_half"] = integerOr(fieldOf(state, "current_half"), 1);
    model["in_extra"] = booleanOr(fieldOf(state, "in_extra"), false);
    model["terminated"] = booleanOr(fieldOf(state, "terminated"), false);
    model["conceded_party"] = textOrNull(fieldOf(state, "conceded_party"));
    return model;
}

Json InningLoop::uiContribution() const
{
    return singleWidgetContribution("__default_inning_indicator", "InningIndicator", R"({
        "current_iteration": "capabilities.__self.current_iteration",
        "current_half": "capabilities.__self.current_half",
        "in_extra": "capabilities.__self.in_extra"})");
}

} // namespace zavro
