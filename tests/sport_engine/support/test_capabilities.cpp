/*
 * Three small capabilities and the registry that creates them, for tests that need predictable
 * types. The counter keeps all its data in the JSON state passed from init through apply to
 * readModel, and copies parts of the context into it on the way. The phase reacts to one op, and
 * the roster ignores every op. The capability objects hold no data of their own, so one instance
 * can serve several states.
 */
#include "tests/sport_engine/support/test_capabilities.h"

#include "sport_engine/capabilities/capability_args.h"
#include "sport_engine/capabilities/reducer_context.h"
#include "sport_engine/predicates/engine.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace zavro::test {

using Json = nlohmann::ordered_json;

namespace {

// A missing key and an explicit null both give the fallback. Any other non-integer is refused, so
// 3.0 throws just as "3" does, since the check looks at the JSON type and not at the numeric
// value.
std::int64_t integerConfig(const Json &config, const char *key, std::int64_t fallback)
{
    const auto it = config.find(key);
    if (it == config.end() || it->is_null())
        return fallback;
    if (!it->is_number_integer())
        throw std::invalid_argument(std::string("Counter config: `") + key +
                                    "` must be an integer");
    return it->get<std::int64_t>();
}

// Lists the ids in the order the context holds them, so a test can tell which read models were
// present when init ran.
Json capabilityIds(const ReducerContext &context)
{
    Json ids = Json::array();
    for (const auto &[id, model] : context.capabilities().items())
        ids.push_back(id);
    return ids;
}

} // namespace

const std::string &CounterCapability::type() const
{
    static const std::string name = "Counter";
    return name;
}

Json CounterCapability::init(const Json &config, const ReducerContext &context) const
{
    Json state = Json::object();
    state["count"] = integerConfig(config, "start", 0);
    state["limit"] = integerConfig(config, "limit", 3);
    state["parties"] = partyIds(context.parties());
    // Recorded at init only; apply refreshes the meta and the action count but leaves this list as
    // it was.
    state["seen_capabilities"] = capabilityIds(context);
    state["seen_meta"] = context.meta();
    state["seen_actions"] = context.actions().size();
    return state;
}

Json CounterCapability::apply(const Json &state, const Json &action, const std::string &op,
                              const Json &args, const ReducerContext &context) const
{
    Json next = state;
    if (op == "increment") {
        const Json by = resolveArg(action, args, "by");
        // A `by` that is absent or not an integer counts as 1, so 2.5 adds 1. A negative integer
        // is accepted and lowers the count.
        next["count"] = state.value("count", 0) + (by.is_number_integer() ? by.get<int>() : 1);
    } else if (op == "increment_if") {
        const Engine engine;
        // A rule that does not hold leaves the count alone, yet the call still falls through to
        // the bookkeeping below, so last_action and the seen_ fields change.
        if (engine.test(args.value("when", Json()), context.toPredicateContext()))
            next["count"] = state.value("count", 0) + 1;
    } else if (op == "reset") {
        next["count"] = 0;
    } else {
        // An unknown op returns before the bookkeeping, so the state comes back exactly as it was
        // given.
        return state;
    }
    next["last_party"] = resolvePartyId(action, args);
    next["last_action"] = action.value("id", "");
    next["last_args"] = args;
    next["seen_meta"] = context.meta();
    next["seen_actions"] = context.actions().size();
    return next;
}

Json CounterCapability::readModel(const Json &state) const
{
    Json model = Json::object();
    model["count"] = state.value("count", 0);
    // Derived anew from the state each time: with limit 3 a count of 2 gives false and 3 gives
    // true. A reset to 0 therefore turns it back to false, and a start at or above the limit is
    // terminated from the beginning.
    model["terminated"] = state.value("count", 0) >= state.value("limit", 3);
    return model;
}

Json CounterCapability::uiContribution() const
{
    // Only the first widget is an object with an id; whoever reads this contribution also meets a
    // bare string and an object without an id.
    return Json::parse(R"({
        "widgets": [{"id": "__default_counter", "type": "CounterDisplay",
                     "bindings": {"value": "capabilities.__self.count"}},
                    "not a widget", {"type": "NoId"}],
        "operator_controls": [{"id": "counter_add", "kind": "emit_action", "emits": "POINT",
                               "label": {"en": "Add"}}]})");
}

const std::string &PhaseStandIn::type() const
{
    static const std::string name = "ConditionalPhase";
    return name;
}

Json PhaseStandIn::init(const Json &config, const ReducerContext &) const
{
    Json state = Json::object();
    state["active"] = false;
    state["trigger"] = config.value("trigger", "");
    state["wraps"] = config.value("wraps", Json::array());
    return state;
}

Json PhaseStandIn::apply(const Json &state, const Json &action, const std::string &op, const Json &,
                         const ReducerContext &) const
{
    if (op != "evaluate_trigger")
        return state;
    Json next = state;
    // Nothing sets `active` back to false, so it stays on after the first match, whatever events
    // follow.
    if (action.value("eventType", "") == state.value("trigger", ""))
        next["active"] = true;
    return next;
}

Json PhaseStandIn::readModel(const Json &state) const
{
    return state;
}

Json PhaseStandIn::uiContribution() const
{
    return Json::parse(R"({"widgets": [], "operator_controls": []})");
}

const std::string &RosterStandIn::type() const
{
    static const std::string name = "Roster";
    return name;
}

Json RosterStandIn::init(const Json &config, const ReducerContext &) const
{
    Json state = Json::object();
    state["subjects"] = config.value("subjects", Json::array());
    return state;
}

Json RosterStandIn::apply(const Json &state, const Json &, const std::string &, const Json &,
                          const ReducerContext &) const
{
    // The subjects are settled at init; no op can alter them.
    return state;
}

Json RosterStandIn::readModel(const Json &state) const
{
    return state;
}

Json RosterStandIn::uiContribution() const
{
    return Json::parse(R"({"widgets": [], "operator_controls": []})");
}

CapabilityRegistry testRegistry()
{
    // Each factory makes a new instance when called. The lambdas return different pointer types,
    // which convert to the one factory type the registry takes.
    return CapabilityRegistry({
        [] { return std::make_unique<CounterCapability>(); },
        [] { return std::make_unique<PhaseStandIn>(); },
        [] { return std::make_unique<RosterStandIn>(); },
    });
}

} // namespace zavro::test
