/*
 * Keeps one score table per level, with the lowest level first, and carries wins upward. `init`
 * freezes the level rules and party ids into the state, so `apply` needs neither the configuration
 * nor the context. `award_point` adds to the lowest level and climbs as long as `hasWon` says the
 * level just raised is won; `reset_level` restores a single level. Both work on copies and return
 * the input state when something they need is missing.
 */
#include "sport_engine/capabilities/hierarchical_score.h"

#include "sport_engine/capabilities/capability_args.h"
#include "sport_engine/capabilities/capability_values.h"
#include "sport_engine/capabilities/reducer_context.h"
#include "sport_engine/predicates/evaluation_context.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace zavro {

using Json = nlohmann::ordered_json;

namespace {

// Serves both as the default and as the one value that `award_point` compares against; any other
// promotion text leaves the lower scores standing after a win.
const std::string defaultPromotion = "win_resets_lower";

// Builds a fresh table instead of editing the old one, so only the listed parties remain in it,
// each at `start`.
Json levelReset(const Json &parties, std::int64_t start)
{
    Json level = Json::object();
    for (const auto &party : parties) {
        if (party.is_string())
            level[party.get<std::string>()] = start;
    }
    return level;
}

} // namespace

HierarchicalScore::HierarchicalScore(Engine predicateEngine) : m_engine(std::move(predicateEngine))
{}

const std::string &HierarchicalScore::type() const
{
    static const std::string name = "HierarchicalScore";
    return name;
}

Json HierarchicalScore::init(const Json &config, const ReducerContext &context) const
{
    const Json &levels = fieldOf(config, "levels");
    if (!levels.is_array() || levels.empty())
        throw std::invalid_argument("HierarchicalScore config: levels must be a non-empty array");
    // All ids are checked before any state is built, which is what lets the loop below use
    // `at("id")` without a further test.
    for (const auto &level : levels) {
        if (!fieldOf(level, "id").is_string())
            throw std::invalid_argument("HierarchicalScore config: every level needs a string id");
    }
    const Json &promotion = fieldOf(config, "promotion");
    Json parties = Json::array();
    for (const auto &party : partyIds(context.parties()))
        parties.push_back(party);
    Json levelConfigs = Json::array();
    Json values = Json::object();
    for (const auto &level : levels) {
        const Json &labels = fieldOf(level, "labels");
        const auto minLead = integerOf(fieldOf(level, "min_lead"));
        Json entry = Json::object();
        entry["id"] = level.at("id");
        entry["init"] = integerOr(fieldOf(level, "init"), 0);
        entry["win_when"] = fieldOf(level, "win_when");
        entry["min_lead"] = minLead ? Json(*minLead) : Json();
        entry["labels"] = labels.is_array() ? labels : Json();
        // Tables are keyed by level id, so two levels with the same id would share one table.
        values[level.at("id").get<std::string>()] =
            levelReset(parties, entry["init"].get<std::int64_t>());
        levelConfigs.push_back(std::move(entry));
    }
    Json state = Json::object();
    state["level_configs"] = std::move(levelConfigs);
    state["values"] = std::move(values);
    state["promotion"] = promotion.is_string() ? promotion : Json(defaultPromotion);
    state["parties"] = std::move(parties);
    return state;
}

Json HierarchicalScore::apply(const Json &state, const Json &action, const std::string &op,
                              const Json &args, const ReducerContext &) const
{
    const Json &levelConfigs = fieldOf(state, "level_configs");
    const Json &values = fieldOf(state, "values");
    const Json &parties = fieldOf(state, "parties");
    if (op == "award_point") {
        const Json party = resolvePartyId(action, args);
        if (!party.is_string() || !levelConfigs.is_array() || levelConfigs.empty() ||
            !values.is_object() || !parties.is_array())
            return state;
        const std::string &id = party.get_ref<const std::string &>();
        const bool resets = fieldOf(state, "promotion") == defaultPromotion;
        Json nextValues = values;
        // `by` applies to the lowest level only, and a missing or non-integer one counts as 1.
        std::int64_t step = integerOr(fieldOf(args, "by"), 1);
        for (std::size_t index = 0; index < levelConfigs.size(); ++index) {
            const Json &level = levelConfigs[index];
            const Json &levelId = fieldOf(level, "id");
            if (!levelId.is_string())
                break;
            const std::string &name = levelId.get_ref<const std::string &>();
            const Json &stored = fieldOf(nextValues, name);
            // Copied before `nextValues` is written, since the write could invalidate the `stored`
            // reference.
            Json scores = stored.is_object() ? stored : Json::object();
            const std::int64_t value = saturatingAdd(integerOr(fieldOf(scores, id), 0), step);
            scores[id] = value;
            // Stored before the win test, so a level that is not won still keeps its new score
            // when the loop stops.
            nextValues[name] = scores;
            if (!hasWon(level, scores, id, value))
                break;
            if (resets) {
                // The range includes the level just won. Say points are won at 4 with a lead of 2
                // and the score is 3 to 2: a point makes it 4 to 2, both point scores return to
                // their `init`, and the next pass gives the winner one game. Winning that game
                // level too would clear points and games together. The ids read here were already
                // found to be texts by the outer loop.
                for (std::size_t lower = 0; lower <= index; ++lower) {
                    const Json &lowerLevel = levelConfigs[lower];
                    nextValues[fieldOf(lowerLevel, "id").get<std::string>()] =
                        levelReset(parties, integerOr(fieldOf(lowerLevel, "init"), 0));
                }
            }
            // However large the award was, a won level counts as exactly one at the next.
            step = 1;
        }
        Json next = state;
        next["values"] = std::move(nextValues);
        return next;
    }
    if (op == "reset_level") {
        const Json &levelId = fieldOf(args, "level_id");
        if (!levelId.is_string() || !values.is_object() || !values.contains(levelId) ||
            !levelConfigs.is_array() || !parties.is_array())
            return state;
        // Stays 0 when the table exists but no level configuration carries this id.
        std::int64_t start = 0;
        for (const auto &level : levelConfigs) {
            if (level.is_object() && fieldOf(level, "id") == levelId) {
                start = integerOr(fieldOf(level, "init"), 0);
                break;
            }
        }
        Json nextValues = values;
        // Only this level is replaced; levels below and above keep their scores, and no win is
        // evaluated.
        nextValues[levelId.get<std::string>()] = levelReset(parties, start);
        Json next = state;
        next["values"] = std::move(nextValues);
        return next;
    }
    return state;
}

bool HierarchicalScore::hasWon(const Json &level, const Json &scores, const std::string &party,
                               std::int64_t value) const
{
    const Json &rule = fieldOf(level, "win_when");
    // A level without a rule cannot be won, so it accumulates without end; this suits the top of
    // the ladder.
    if (rule.is_null())
        return false;
    // The rule sees the party's own new score as `value` and nothing about rivals, which is why
    // the lead is checked separately below.
    Json data = Json::object();
    data["value"] = value;
    if (!m_engine.test(rule, EvaluationContext(data, emptyJsonList(), emptyJsonMap())))
        return false;
    const auto minLead = integerOf(fieldOf(level, "min_lead"));
    if (!minLead)
        return true;
    // Left empty rather than started at 0 so that negative rival scores count as they are: against
    // a lone rival at -5, a value of 1 leads by 6. With no rival score the lead is measured from
    // 0.
    std::optional<std::int64_t> best;
    for (const auto &[other, score] : scores.items()) {
        const auto number = integerOf(score);
        if (other != party && number && (!best || *number > *best))
            best = number;
    }
    // With a minimum lead of 2, 4 against 3 is not yet a win, while 5 against 3 is.
    return saturatingSub(value, best.value_or(0)) >= *minLead;
}

Json HierarchicalScore::readModel(const Json &state) const
{
    const Json &values = fieldOf(state, "values");
    Json model = Json::object();
    // Only the score tables are published; level rules, labels and promotion stay in the state.
    model["levels"] = values.is_object() ? values : Json::object();
    return model;
}

Json HierarchicalScore::uiContribution() const
{
    return singleWidgetContribution("__default_hierarchical_score_panel", "HierarchicalScorePanel",
                                    R"({"levels": "capabilities.__self.levels"})");
}

} // namespace zavro
