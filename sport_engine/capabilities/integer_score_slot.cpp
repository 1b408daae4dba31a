/*
 * Keeps one integer score per party in a JSON state and changes it by adding, subtracting or
 * setting. init gives the context's parties the same start value and copies the optional limits
 * into the state, so apply can clamp without seeing the config again. apply returns a changed
 * copy, or the state as it was when the operation, the party or the value to set is unusable.
 * readModel derives the tie flag and the leader from the scores on each call, so neither can drift
 * from them.
 */
#include "sport_engine/capabilities/integer_score_slot.h"

#include "sport_engine/capabilities/capability_args.h"
#include "sport_engine/capabilities/capability_values.h"
#include "sport_engine/capabilities/reducer_context.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace zavro {

using Json = nlohmann::ordered_json;

namespace {

Json integerOrNull(const Json &value)
{
    const auto integer = integerOf(value);
    return integer ? Json(*integer) : Json();
}

// Compares with the first value, so an empty map counts as equal; readModel therefore checks for
// emptiness before it reports a tie.
bool allEqual(const Json &values)
{
    for (const auto &[party, value] : values.items()) {
        if (value != values.begin().value())
            return false;
    }
    return true;
}

} // namespace

const std::string &IntegerScoreSlot::type() const
{
    static const std::string name = "IntegerScoreSlot";
    return name;
}

Json IntegerScoreSlot::init(const Json &config, const ReducerContext &context) const
{
    const Json &initValue = fieldOf(config, "init_value");
    if (!initValue.is_null() && !integerOf(initValue))
        throw std::invalid_argument("IntegerScoreSlot config: init_value must be an integer");
    const std::int64_t start = integerOr(initValue, 0);
    Json values = Json::object();
    for (const auto &party : partyIds(context.parties()))
        values[party] = start;
    Json state = Json::object();
    state["values"] = std::move(values);
    state["init_value"] = start;
    // A limit that is missing or not an integer is stored as null, which apply reads as no limit.
    for (const char *key : {"min_value", "max_value", "target", "min_lead"})
        state[key] = integerOrNull(fieldOf(config, key));
    return state;
}

Json IntegerScoreSlot::apply(const Json &state, const Json &action, const std::string &op,
                             const Json &args, const ReducerContext &) const
{
    if (!state.is_object() || (op != "increment" && op != "decrement" && op != "set"))
        return state;
    const Json party = resolvePartyId(action, args);
    if (!party.is_string())
        return state;
    const std::string &id = party.get_ref<const std::string &>();
    const Json &values = fieldOf(state, "values");
    // A party without a stored score counts from 0, not from init_value, and gains an entry when
    // the result is written.
    const std::int64_t current = integerOr(fieldOf(values, id), 0);
    const std::int64_t step = integerOr(fieldOf(args, "by"), 1);
    std::int64_t result = 0;
    if (op == "increment") {
        result = saturatingAdd(current, step);
    } else if (op == "decrement") {
        result = saturatingSub(current, step);
    } else {
        // `set` needs an integer `value` and ignores both the current score and `by`.
        const auto value = integerOf(fieldOf(args, "value"));
        if (!value)
            return state;
        result = *value;
    }
    // Clamping follows the arithmetic for all three operations: at 20 with max_value 21, an
    // increment by 3 gives 23 and is stored as 21. The upper limit comes second, so it wins if the
    // two limits cross.
    if (const auto low = integerOf(fieldOf(state, "min_value")); low && result < *low)
        result = *low;
    if (const auto high = integerOf(fieldOf(state, "max_value")); high && result > *high)
        result = *high;
    Json nextValues = values.is_object() ? values : Json::object();
    nextValues[id] = result;
    Json next = state;
    next["values"] = std::move(nextValues);
    return next;
}

Json IntegerScoreSlot::readModel(const Json &state) const
{
    const Json &stored = fieldOf(state, "values");
    const Json values = stored.is_object() ? stored : Json::object();
    const bool tied = !values.empty() && allEqual(values);
    Json leader;
    if (!tied) {
        std::optional<std::int64_t> best;
        for (const auto &[party, value] : values.items()) {
            const auto score = integerOf(value);
            // The strict comparison lets the earlier party in map order keep the lead: scores of
            // 3, 3 and 1 are not a full tie, and the first party with 3 is the leader.
            if (score && (!best || *score > *best)) {
                best = score;
                leader = party;
            }
        }
    }
    Json model = Json::object();
    model["values"] = values;
    model["tied"] = tied;
    model["leader"] = std::move(leader);
    return model;
}

Json IntegerScoreSlot::uiContribution() const
{
    return singleWidgetContribution("__default_score_panel", "LargeScorePanel",
                                    R"({"values": "capabilities.__self.values"})");
}

} // namespace zavro
