/*
 * Tracks which party has possession and passes it round the party list. The state built by init
 * holds the list, the current party and a rotation counter, and apply works on a copy of it. "set"
 * names the party directly, while "toggle" and "advance" both ask nextParty for the successor,
 * "advance" only once enough steps have been counted. An operation with another name returns the
 * state as it was.
 */
#include "sport_engine/capabilities/possession_toggle.h"

#include "sport_engine/capabilities/capability_args.h"
#include "sport_engine/capabilities/capability_values.h"
#include "sport_engine/capabilities/reducer_context.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace zavro {

using Json = nlohmann::ordered_json;

namespace {

// The party after the current one, wrapping round; none when possession cannot pass.
std::optional<Json> nextParty(const Json &state)
{
    const Json &parties = fieldOf(state, "parties");
    const Json &current = fieldOf(state, "current");
    // With fewer than two parties the successor would be the same party again, so this counts as
    // no successor and callers keep the current one.
    if (!parties.is_array() || parties.size() < 2 || !current.is_string())
        return std::nullopt;
    for (std::size_t i = 0; i < parties.size(); ++i) {
        if (parties[i] == current) {
            // The modulo wraps the last party to the first: with three parties, index 2 gives (2 +
            // 1) % 3 = 0.
            const Json &next = parties[(i + 1) % parties.size()];
            return next.is_string() ? std::optional<Json>(next) : std::nullopt;
        }
    }
    // Reached when the current party is not in the list, which "set" permits because it accepts
    // any string.
    return std::nullopt;
}

} // namespace

const std::string &PossessionToggle::type() const
{
    static const std::string name = "PossessionToggle";
    return name;
}

Json PossessionToggle::init(const Json &config, const ReducerContext &context) const
{
    const auto ids = partyIds(context.parties());
    const Json &configured = fieldOf(config, "init_party_id");
    Json start;
    // A configured party wins over the context and is not checked against the list. Without one
    // the first party of the context starts, and an empty context is an error because there is
    // nobody to begin with.
    if (configured.is_string())
        start = configured;
    else if (!ids.empty())
        start = ids.front();
    else
        throw std::invalid_argument(
            "PossessionToggle init: cannot determine init party \u2014 no parties in context");
    const auto every = integerOf(fieldOf(fieldOf(config, "rotate"), "every_n"));
    Json state = Json::object();
    state["current"] = start;
    state["init_party_id"] = start;
    state["parties"] = ids;
    // A missing interval or one below 1 becomes 1, so that every "advance" passes possession.
    state["rotate_every"] = every && *every >= 1 ? *every : 1;
    state["rotate_counter"] = 0;
    return state;
}

Json PossessionToggle::apply(const Json &state, const Json &, const std::string &op,
                             const Json &args, const ReducerContext &) const
{
    if (!state.is_object())
        return state;
    if (op == "set") {
        const Json &party = fieldOf(args, "party_id");
        if (!party.is_string())
            return state;
        Json next = state;
        next["current"] = party;
        return next;
    }
    if (op == "toggle") {
        const auto party = nextParty(state);
        if (!party)
            return state;
        Json next = state;
        next["current"] = *party;
        return next;
    }
    if (op == "advance") {
        const auto counter = integerOf(fieldOf(state, "rotate_counter"));
        std::int64_t count = counter ? saturatingAdd(*counter, 1) : 1;
        Json next = state;
        // With rotate_every 3 the counter goes 0, 1, 2, and the third "advance" passes possession
        // and sets it back to 0. The counter restarts even when there is no successor.
        if (count >= integerOr(fieldOf(state, "rotate_every"), 1)) {
            if (const auto party = nextParty(state))
                next["current"] = *party;
            count = 0;
        }
        next["rotate_counter"] = count;
        return next;
    }
    return state;
}

Json PossessionToggle::readModel(const Json &state) const
{
    Json model = Json::object();
    model["current"] = textOrNull(fieldOf(state, "current"));
    model["rotate_counter"] = integerOr(fieldOf(state, "rotate_counter"), 0);
    return model;
}

Json PossessionToggle::uiContribution() const
{
    return singleWidgetContribution("__default_possession_arrow", "PossessionArrow",
                                    R"({"current_party_id": "capabilities.__self.current"})");
}

} // namespace zavro
