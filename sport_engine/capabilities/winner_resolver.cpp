/*
 * Picks the winner of a match by asking other capabilities in a fixed order of preference. init
 * checks and stores the list of sources, each naming a capability and a field of its read model;
 * "resolve" takes the first source that has an answer. Nothing is recomputed on its own: the
 * stored result stands until the next "resolve".
 */
#include "sport_engine/capabilities/winner_resolver.h"

#include "sport_engine/capabilities/capability_values.h"
#include "sport_engine/capabilities/reducer_context.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace zavro {

using Json = nlohmann::ordered_json;

const std::string &WinnerResolver::type() const
{
    static const std::string name = "WinnerResolver";
    return name;
}

Json WinnerResolver::init(const Json &config, const ReducerContext &) const
{
    const Json &sources = fieldOf(config, "sources");
    // A resolver without sources could never name a winner, so it is refused at init.
    if (!sources.is_array() || sources.empty())
        throw std::invalid_argument("WinnerResolver config: sources must be a non-empty array");
    Json kept = Json::array();
    for (const auto &source : sources) {
        if (!fieldOf(source, "ref").is_string() || !fieldOf(source, "field").is_string())
            throw std::invalid_argument(
                "WinnerResolver config: every source needs string ref and field");
        // Only the two checked keys are copied; anything else in the configured source does not
        // reach the state.
        Json entry = Json::object();
        entry["ref"] = source.at("ref");
        entry["field"] = source.at("field");
        kept.push_back(std::move(entry));
    }
    // Absent and null differ here: a missing key means false, while an explicit null is not a
    // boolean and throws.
    const Json *tieAllowed = config.contains("tie_allowed") ? &config.at("tie_allowed") : nullptr;
    if (tieAllowed && !tieAllowed->is_boolean())
        throw std::invalid_argument("WinnerResolver config: tie_allowed must be a boolean");
    const Json &tieLabel = fieldOf(config, "tie_label");
    Json state = Json::object();
    state["sources"] = std::move(kept);
    state["tie_allowed"] = tieAllowed ? *tieAllowed : Json(false);
    state["tie_label"] = tieLabel.is_object() ? tieLabel : Json();
    state["winner"] = nullptr;
    state["is_tie"] = false;
    state["source"] = nullptr;
    return state;
}

Json WinnerResolver::apply(const Json &state, const Json &, const std::string &op, const Json &,
                           const ReducerContext &context) const
{
    if (op != "resolve" || !state.is_object())
        return state;
    Json next = state;
    const Json &sources = fieldOf(state, "sources");
    if (sources.is_array()) {
        for (const auto &source : sources) {
            const Json &ref = fieldOf(source, "ref");
            const Json &field = fieldOf(source, "field");
            // The check comes before at(), which throws for a missing key. A source whose
            // capability has no read model in the context is passed over.
            if (!ref.is_string() || !field.is_string() ||
                !context.capabilities().contains(ref.get<std::string>()))
                continue;
            const Json &value = fieldOf(context.capabilities().at(ref.get<std::string>()),
                                        field.get<std::string>());
            // The first non-empty text ends the search. If the first source gives null and the
            // second gives "B", the winner is "B" and "source" is the ref of the second; a third
            // is not looked at.
            if (value.is_string() && !value.get_ref<const std::string &>().empty()) {
                next["winner"] = value;
                next["is_tie"] = false;
                next["source"] = ref;
                return next;
            }
        }
    }
    // No source answered, so a winner from an earlier "resolve" is cleared. The result is a tie
    // only where ties are allowed; otherwise winner null with is_tie false means still undecided.
    next["winner"] = nullptr;
    next["source"] = nullptr;
    next["is_tie"] = booleanOr(fieldOf(state, "tie_allowed"), false);
    return next;
}

Json WinnerResolver::readModel(const Json &state) const
{
    const Json &tieLabel = fieldOf(state, "tie_label");
    Json model = Json::object();
    model["winner"] = textOrNull(fieldOf(state, "winner"));
    model["is_tie"] = booleanOr(fieldOf(state, "is_tie"), false);
    model["source"] = textOrNull(fieldOf(state, "source"));
    model["tie_label"] = tieLabel.is_object() ? tieLabel : Json();
    return model;
}

Json WinnerResolver::uiContribution() const
{
    return singleWidgetContribution("__default_winner_banner", "WinnerBanner", R"({
        "winner": "capabilities.__self.winner",
        "is_tie": "capabilities.__self.is_tie",
        "tie_label": "capabilities.__self.tie_label"})");
}

} // namespace zavro
