/*
 * Tests two ways of keeping score: one integer per party with optional bounds, and a ladder of
 * levels where winning one level scores on the next. Operations are applied to a JSON state and
 * each returns the next state, from which the read model derives the totals, the tie and the
 * leader. The ladder tests share one config with points, games and sets, and vary its promotion
 * mode or starting values. Config errors show up at init, while a broken win rule comes to light
 * when a point is awarded.
 */
#include "sport_engine/capabilities/hierarchical_score.h"
#include "sport_engine/capabilities/integer_score_slot.h"
#include "sport_engine/predicates/predicate_exception.h"

#include "tests/sport_engine/support/capability_harness.h"

#include <gtest/gtest.h>

using namespace zavro;
using Json = nlohmann::ordered_json;
using test::Step;

namespace {

const char *threeParties = R"([{"id": "p1"}, {"id": "p2"}, {"id": "p3"}])";

// A level is won when its rule holds and the lead is at least min_lead. The sets have no win_when,
// so nothing is promoted beyond them and their count simply grows.
const char *tennisLevels = R"({"levels": [
    {"id": "points", "win_when": {">=": [{"var": "value"}, 4]}, "min_lead": 2},
    {"id": "games", "init": 0, "win_when": {">=": [{"var": "value"}, 6]}, "min_lead": 2},
    {"id": "sets", "labels": ["S"]}]})";

} // namespace

TEST(IntegerScoreSlot, ScoresClampsAndNamesTheLeader)
{
    const IntegerScoreSlot slot;
    const test::CapabilityHarness harness(slot);
    // The party may come from the metadata, but the amounts may not: the increment for p1 adds the
    // default 1 and not 9, and the set for p2 is ignored. The lower bound is applied before the
    // upper one, so with min 5 and max 3 a 4 is raised to 5 and then cut to 3. The untouched p2
    // stays at 0, as starting values are not clamped.
    const struct
    {
        const char *name;
        const char *config;
        std::vector<Step> steps;
        // Each model names just the fields that its case is about.
        const char *model;
    } cases[] = {
        {"no configuration", "{}", {}, R"({"values": {"p1": 0, "p2": 0}, "tied": true,
                                            "leader": null})"},
        {"increment by 3 then decrement by the default step",
         "{}",
         {{"increment", R"({"party_id": "p1", "by": 3})"}, {"decrement", R"({"party_id": "p1"})"}},
         R"({"values": {"p1": 2, "p2": 0}, "tied": false, "leader": "p1"})"},
        {"set takes an integer only",
         "{}",
         {{"set", R"({"party_id": "p2", "value": 5})"},
          {"set", R"({"party_id": "p2", "value": 5.0})"},
          {"set", R"({"party_id": "p2"})"}},
         R"({"values": {"p1": 0, "p2": 5}, "leader": "p2"})"},
        {"by and value come from the arguments only",
         "{}",
         {{"increment", "{}", R"({"metadata": {"party_id": "p1", "by": 9}})"},
          {"set", "{}", R"({"entityId": "p2", "metadata": {"value": 9}})"}},
         R"({"values": {"p1": 1, "p2": 0}})"},
        {"min_value holds at the floor",
         R"({"min_value": 0})",
         {{"decrement", R"({"party_id": "p1"})"}},
         R"({"values": {"p1": 0, "p2": 0}})"},
        {"max_value holds at the ceiling",
         R"({"init_value": 8, "max_value": 10})",
         {{"increment", R"({"party_id": "p1", "by": 4})"}},
         R"({"values": {"p1": 10, "p2": 8}})"},
        {"min above max: max wins",
         R"({"min_value": 5, "max_value": 3})",
         {{"set", R"({"party_id": "p1", "value": 4})"}},
         R"({"values": {"p1": 3, "p2": 0}})"},
        {"a party outside the list gets an entry",
         "{}",
         {{"increment", R"({"party_id": "guest"})"}},
         R"({"values": {"p1": 0, "p2": 0, "guest": 1}, "leader": "guest"})"},
        {"no party changes nothing", "{}", {{"increment"}}, R"({"values": {"p1": 0, "p2": 0}})"},
        {"an unknown op changes nothing",
         "{}",
         {{"double", R"({"party_id": "p1"})"}},
         R"({"values": {"p1": 0, "p2": 0}})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Json state = harness.init(c.config);
        // Each step builds on the state of the previous one, so their order matters.
        for (const auto &step : c.steps)
            state = harness.apply(state, step.op, step.args, step.action);
        test::expectFields(slot.readModel(state), c.model);
    }
    // Even 0.0 is refused, since the check looks at the JSON type and not at the numeric value.
    EXPECT_EQ(harness.initFailure(R"({"init_value": 0.0})"),
              "IntegerScoreSlot config: init_value must be an integer");
    // A null init_value falls back to 0, and a target of 2.5 is quietly stored as null instead of
    // being refused like a non-integer init_value.
    EXPECT_EQ(harness.init(R"({"init_value": null, "target": 2.5, "min_lead": 2})").dump(),
              R"({"values":{"p1":0,"p2":0},"init_value":0,"min_value":null,"max_value":null,)"
              R"("target":null,"min_lead":2})");
}

TEST(IntegerScoreSlot, TiesOnlyWhenEveryValueEqualsTheFirstAndLeadsWithTheFirstGreatest)
{
    const IntegerScoreSlot slot;
    // With 3, 3 and 1 the first two are level, yet this is no tie, and p1 leads as the first to
    // hold the greatest value. A single value equals itself and so counts as tied, an empty map
    // does not, and a text value cannot lead over a number.
    const struct
    {
        const char *values;
        bool tied;
        // Written as JSON text, so that a party and null can be compared in the same way.
        const char *leader;
    } cases[] = {
        {R"({"p1": 3, "p2": 3, "p3": 1})", false, R"("p1")"},
        {R"({"p1": 1, "p2": 3, "p3": 3})", false, R"("p2")"},
        {R"({"p1": 4})", true, "null"},
        {R"({})", false, "null"},
        {R"({"p1": "x", "p2": 2})", false, R"("p2")"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.values);
        // The state is put together by hand because the read model needs nothing but the values,
        // and text among them could not come from the operations above.
        Json state = Json::object();
        state["values"] = Json::parse(c.values);
        const Json model = slot.readModel(state);
        EXPECT_EQ(model["tied"], c.tied);
        EXPECT_EQ(model["leader"].dump(), c.leader);
    }
}

TEST(HierarchicalScore, ClimbsTheLadderWithWinConditionsLeadsAndPromotion)
{
    const HierarchicalScore score;
    const test::CapabilityHarness harness(score);
    // A null promotion leaves the key out of the config, which gives the default of resetting a
    // level once it is won.
    const auto config = [](const char *promotion) {
        Json levels = Json::parse(tennisLevels);
        if (promotion)
            levels["promotion"] = promotion;
        return levels;
    };
    // Takes the state by value and returns the new one, so calls can be nested to award points to
    // both parties in turn.
    const auto award = [&](Json state, int times, const char *args = R"({"party_id": "p1"})") {
        for (int i = 0; i < times; ++i)
            state = harness.apply(state, "award_point", args);
        return state;
    };
    const auto levelsOf = [&](const Json &state) { return score.readModel(state)["levels"]; };

    // Deuce at 3-3: 4-3 is no win (lead 1), 5-3 wins and resets the points.
    Json state = harness.init(config(nullptr));
    state = award(award(state, 3), 3, R"({"party_id": "p2"})");
    state = award(state, 1);
    EXPECT_EQ(levelsOf(state).dump(),
              R"({"points":{"p1":4,"p2":3},"games":{"p1":0,"p2":0},"sets":{"p1":0,"p2":0}})");
    state = award(state, 1);
    EXPECT_EQ(levelsOf(state).dump(),
              R"({"points":{"p1":0,"p2":0},"games":{"p1":1,"p2":0},"sets":{"p1":0,"p2":0}})");

    // A game to love ends in one 6-0 set: games reset too, sets gain one.
    state = award(harness.init(config(nullptr)), 24);
    // Four points make a game and six games make a set, so 4 * 6 = 24 points are needed. The last
    // point wins on two levels at once, and both are back at 0 after that single operation.
    EXPECT_EQ(levelsOf(state).dump(),
              R"({"points":{"p1":0,"p2":0},"games":{"p1":0,"p2":0},"sets":{"p1":1,"p2":0}})");

    // Without resets every further point of a winner scores a game again.
    state = award(harness.init(config("keep")), 6);
    // The points stay at 4, 5 and 6 with the rule still fulfilled, so each of these three awards
    // adds a game.
    EXPECT_EQ(levelsOf(state)["points"].dump(), R"({"p1":6,"p2":0})");
    EXPECT_EQ(levelsOf(state)["games"].dump(), R"({"p1":3,"p2":0})");

    // "by" applies to the lowest level only.
    state = award(harness.init(config(nullptr)), 1, R"({"party_id": "p1", "by": 2})");
    // This second award brings the points from 2 to 4 and wins the game; the games rise by 1 and
    // not by the 2 given in the arguments.
    state = award(state, 1, R"({"party_id": "p1", "by": 2})");
    EXPECT_EQ(levelsOf(state)["games"].dump(), R"({"p1":1,"p2":0})");
    EXPECT_EQ(levelsOf(state)["points"].dump(), R"({"p1":0,"p2":0})");

    // Without a party nothing changes.
    const Json fresh = harness.init(config(nullptr));
    EXPECT_EQ(harness.apply(fresh, "award_point").dump(), fresh.dump());
}

TEST(HierarchicalScore, ResetsALevelNamedInItsArgumentsOnly)
{
    const HierarchicalScore score;
    const test::CapabilityHarness harness(score, threeParties);
    Json config = Json::parse(tennisLevels);
    // A starting value other than 0 shows whether a reset returns to init or merely clears the
    // level.
    config["levels"][1]["init"] = 2;
    Json state = harness.init(config);
    for (int i = 0; i < 3; ++i)
        state = harness.apply(state, "award_point", R"({"party_id": "p3"})");
    // Setting the games directly saves playing them out, and makes p1 differ from the others
    // before the reset.
    state["values"]["games"]["p1"] = 5;
    const Json reset = harness.apply(state, "reset_level", R"({"level_id": "games"})");
    // All three parties return to the starting value of 2, while the 3 points of p3 on the level
    // below remain.
    EXPECT_EQ(reset["values"]["games"].dump(), R"({"p1":2,"p2":2,"p3":2})");
    EXPECT_EQ(reset["values"]["points"].dump(), R"({"p1":0,"p2":0,"p3":3})");
    EXPECT_EQ(harness.apply(state, "reset_level", R"({"level_id": "tiebreak"})").dump(),
              state.dump());
    // The level id is not looked up in the metadata, so this call changes nothing.
    EXPECT_EQ(
        harness.apply(state, "reset_level", "{}", R"({"metadata": {"level_id": "games"}})").dump(),
        state.dump());
}

TEST(HierarchicalScore, RefusesMalformedLevelsAndPassesRuleFailuresOn)
{
    const HierarchicalScore score;
    const test::CapabilityHarness harness(score);
    EXPECT_EQ(harness.initFailure(R"({"levels": []})"),
              "HierarchicalScore config: levels must be a non-empty array");
    // The fault sits in the third level, so every entry has to be checked and not just the first.
    EXPECT_EQ(harness.initFailure(R"({"levels": [{"id": "a"}, {"id": "b"}, {"id": 3}]})"),
              "HierarchicalScore config: every level needs a string id");
    EXPECT_EQ(harness.initFailure(R"({"levels": [{"id": "a"}, "b"]})"),
              "HierarchicalScore config: every level needs a string id");
    // Init accepts a rule with an unknown operator. It fails when the first award evaluates it,
    // and the caller gets the predicate's own exception type.
    const Json state = harness.init(R"({"levels": [{"id": "a", "win_when": {"nope": [1]}}]})");
    EXPECT_THROW(harness.apply(state, "award_point", R"({"party_id": "p1"})"), PredicateException);
}
