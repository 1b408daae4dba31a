/*
 * Tracks a best-of-N contest whose scores are counted by another capability, the feeder. The
 * initial state fixes the threshold and the party order; each "recount" then reads the feeder's
 * figures for one level and works out counts and winner afresh. Methods take the state as JSON and
 * return a new value, keeping nothing in the object. Bad configuration throws at the start,
 * whereas a later state or feeder of the wrong shape is tolerated.
 */
#include "sport_engine/capabilities/best_of_n.h"

#include "sport_engine/capabilities/capability_args.h"
#include "sport_engine/capabilities/capability_values.h"
#include "sport_engine/capabilities/reducer_context.h"
#include "sport_engine/predicates/evaluation_context.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace zavro {

using Json = nlohmann::ordered_json;

const std::string &BestOfN::type() const
{
    static const std::string name = "BestOfN";
    return name;
}

Json BestOfN::init(const Json &config, const ReducerContext &context) const
{
    const auto n = integerOf(fieldOf(config, "n"));
    if (!n || *n < 1)
        throw std::invalid_argument("BestOfN config: n must be a positive integer");
    if (!isNonEmptyJsonText(fieldOf(config, "feeder")))
        throw std::invalid_argument("BestOfN config: feeder must be a non-empty string");
    if (!isNonEmptyJsonText(fieldOf(config, "feeder_level")))
        throw std::invalid_argument("BestOfN config: feeder_level must be a non-empty string");
    Json parties = Json::array();
    Json counts = Json::object();
    // The order of the parties is kept in the state and is the order in which a recount looks for
    // a winner. A party without a text id makes this throw.
    for (const auto &party : partyIds(context.parties())) {
        parties.push_back(party);
        counts[party] = 0;
    }
    Json state = Json::object();
    state["n"] = *n;
    // Integer division gives the smallest majority: 5 needs 3, 4 also needs 3, and 1 needs 1.
    state["decisive_at"] = *n / 2 + 1;
    state["feeder"] = config.at("feeder");
    state["feeder_level"] = config.at("feeder_level");
    state["parties"] = std::move(parties);
    state["counts"] = std::move(counts);
    state["winner"] = nullptr;
    return state;
}

Json BestOfN::apply(const Json &state, const Json &, const std::string &op, const Json &,
                    const ReducerContext &context) const
{
    if (op != "recount")
        return state;
    const Json &feeder = fieldOf(state, "feeder");
    const Json &feederLevel = fieldOf(state, "feeder_level");
    const Json &parties = fieldOf(state, "parties");
    if (!feeder.is_string() || !feederLevel.is_string() || !parties.is_array())
        return state;
    const Json &levels =
        fieldOf(fieldOf(context.capabilities(), feeder.get<std::string>()), "levels");
    const Json &level = fieldOf(levels, feederLevel.get<std::string>());
    // If the feeder has no such level yet, the old state is returned, so earlier counts and winner
    // stand instead of dropping to zero.
    if (!levels.is_object() || !level.is_object())
        return state;
    const std::int64_t decisiveAt = integerOr(fieldOf(state, "decisive_at"), 1);
    Json counts = Json::object();
    Json winner;
    // Counts are replaced, not added to, so repeating a recount is harmless. The winner also
    // starts empty: with a threshold of 2, a party at 2 wins, but if the feeder later shows 1, the
    // next recount takes the win back.
    for (const auto &party : parties) {
        if (!party.is_string())
            continue;
        const std::string &id = party.get_ref<const std::string &>();
        const std::int64_t count = integerOr(fieldOf(level, id), 0);
        counts[id] = count;
        // If several parties reach the threshold, the first in the stored order is kept.
        if (winner.is_null() && count >= decisiveAt)
            winner = party;
    }
    Json next = state;
    next["counts"] = std::move(counts);
    next["winner"] = std::move(winner);
    return next;
}

// Substitutes an empty object for counts of the wrong shape and 1 for an unusable number, so the
// model has the same four keys whatever the state holds.
Json BestOfN::readModel(const Json &state) const
{
    const Json &counts = fieldOf(state, "counts");
    Json model = Json::object();
    model["counts"] = counts.is_object() ? counts : Json::object();
    model["winner"] = textOrNull(fieldOf(state, "winner"));
    model["best_of"] = integerOr(fieldOf(state, "n"), 1);
    model["decisive_at"] = integerOr(fieldOf(state, "decisive_at"), 1);
    return model;
}

Json BestOfN::uiContribution() const
{
    // The paths end in the keys that readModel writes, so a key renamed there must be renamed here
    // too.
    return singleWidgetContribution("__default_set_indicator", "SetIndicator", R"({
        "counts": "capabilities.__self.counts",
        "best_of": "capabilities.__self.best_of",
        "decisive_at": "capabilities.__self.decisive_at",
        "winner": "capabilities.__self.winner"})");
}

} // namespace zavro
