#include "sport_engine/capabilities/judge_panel.h"

#include "tests/sport_engine/support/capability_harness.h"

#include <gtest/gtest.h>

using namespace zavro;
using Json = nlohmann::ordered_json;
using test::Step;

namespace {

Json panelConfig(const char *aggregation, int judges = 3)
{
    Json config = Json::object();
    config["judges"] = Json::array();
    for (int i = 1; i <= judges; ++i)
        config["judges"].push_back("j" + std::to_string(i));
    config["aggregation"] = aggregation;
    return config;
}

} // namespace

TEST(JudgePanel, DecidesTenPointMustCardsByJudgeVotes)
{
    const JudgePanel panel;
    const test::CapabilityHarness harness(panel);
    const struct
    {
        const char *name;
        std::vector<Step> steps;
        const char *decision;
    } cases[] = {
        {"three 10-9 cards",
         {{"record_score", R"({"judge_id": "j1", "scores": {"p1": 10, "p2": 9}})"},
          {"record_score", R"({"judge_id": "j2", "scores": {"p1": 10, "p2": 9}})"},
          {"record_score", R"({"judge_id": "j3", "scores": {"p1": 10, "p2": 9}})"}},
         R"({"winner":"p1","kind":"unanimous","judge_votes":{"j1":"p1","j2":"p1","j3":"p1"}})"},
        {"one card the other way",
         {{"record_score", R"({"judge_id": "j1", "scores": {"p1": 10, "p2": 9}})"},
          {"record_score", R"({"judge_id": "j2", "scores": {"p1": 10, "p2": 9}})"},
          {"record_score", R"({"judge_id": "j3", "scores": {"p1": 9, "p2": 10}})"}},
         R"({"winner":"p1","kind":"split","judge_votes":{"j1":"p1","j2":"p1","j3":"p2"}})"},
        {"one drawn card",
         {{"record_score", R"({"judge_id": "j1", "scores": {"p1": 10, "p2": 9}})"},
          {"record_score", R"({"judge_id": "j2", "scores": {"p1": 10, "p2": 9}})"},
          {"record_score", R"({"judge_id": "j3", "scores": {"p1": 10, "p2": 10}})"}},
         R"({"winner":"p1","kind":"majority","judge_votes":{"j1":"p1","j2":"p1","j3":null}})"},
        {"one each and a drawn card",
         {{"record_score", R"({"judge_id": "j1", "scores": {"p1": 10, "p2": 9}})"},
          {"record_score", R"({"judge_id": "j2", "scores": {"p1": 9, "p2": 10}})"},
          {"record_score", R"({"judge_id": "j3", "scores": {"p1": 10, "p2": 10}})"}},
         R"({"winner":null,"kind":"draw","judge_votes":{"j1":"p1","j2":"p2","j3":null}})"},
        {"only one judge has scored",
         {{"record_score", R"({"judge_id": "j1", "party_id": "p1", "score": 10})"},
          {"record_score", R"({"judge_id": "j1", "scores": {"p1": 10, "p2": 9}})"}},
         R"({"winner":"p1","kind":"unanimous","judge_votes":{"j1":"p1"}})"},
        {"no score at all", {}, R"({"winner":null,"kind":"pending","judge_votes":{}})"},
        {"cards add up over rounds",
         {{"record_score", R"({"judge_id": "j1", "round": 1, "scores": {"p1": 10, "p2": 9}})"},
          {"record_score", R"({"judge_id": "j1", "round": 2, "scores": {"p1": 8, "p2": 10}})"}},
         R"({"winner":"p2","kind":"unanimous","judge_votes":{"j1":"p2"}})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Json state = harness.init(panelConfig("ten_point_must"));
        for (const auto &step : c.steps)
            state = harness.apply(state, step.op, step.args, step.action);
        EXPECT_EQ(panel.readModel(state)["decision"].dump(), c.decision);
    }
}

TEST(JudgePanel, TotalsByEachAggregation)
{
    const JudgePanel panel;
    const test::CapabilityHarness harness(panel);
    const struct
    {
        const char *name;
        Json config;
        std::vector<Step> steps;
        const char *totals;
        const char *decision;
    } cases[] = {
        {"sum, tied",
         panelConfig("sum"),
         {{"record_score", R"({"judge_id": "j1", "scores": {"p1": 10, "p2": 9}})"},
          {"record_score", R"({"judge_id": "j2", "scores": {"p1": 9, "p2": 10}})"}},
         R"({"p1":19,"p2":19})",
         R"({"winner":null,"kind":"draw"})"},
        {"average of the cards that scored the party",
         panelConfig("average"),
         {{"record_score", R"({"judge_id": "j1", "scores": {"p1": 9}})"},
          {"record_score", R"({"judge_id": "j2", "scores": {"p1": 10}})"}},
         R"({"p1":9.5,"p2":0})",
         R"({"winner":"p1","kind":"majority"})"},
        {"majority of round votes",
         panelConfig("majority"),
         {{"record_score", R"({"judge_id": "j1", "scores": {"p1": 10, "p2": 10}})"},
          {"record_score", R"({"judge_id": "j2", "scores": {"p1": 9, "p2": 10}})"},
          {"record_score", R"({"judge_id": "j3", "scores": {"p1": 9, "p2": 10}})"},
          {"record_score", R"({"judge_id": "j1", "round": 2, "scores": {"p1": 10, "p2": 9}})"},
          {"record_score", R"({"judge_id": "j2", "round": 2, "scores": {"p1": 9, "p2": 10}})"}},
         R"({"p1":0,"p2":1})",
         R"({"winner":"p2","kind":"majority"})"},
        {"drop high and low of five",
         panelConfig("drop_high_low", 5),
         {{"record_score", R"({"judge_id": "j1", "scores": {"p1": 10}})"},
          {"record_score", R"({"judge_id": "j2", "scores": {"p1": 8}})"},
          {"record_score", R"({"judge_id": "j3", "scores": {"p1": 9}})"},
          {"record_score", R"({"judge_id": "j4", "scores": {"p1": 7}})"},
          {"record_score", R"({"judge_id": "j5", "scores": {"p1": 10}})"}},
         R"({"p1":27,"p2":0})",
         R"({"winner":"p1","kind":"majority"})"},
        {"drop high and low of two sums both",
         panelConfig("drop_high_low"),
         {{"record_score", R"({"judge_id": "j1", "scores": {"p1": 10, "p2": 9}})"},
          {"record_score", R"({"judge_id": "j2", "scores": {"p1": 8, "p2": 9}})"}},
         R"({"p1":18,"p2":18})",
         R"({"winner":null,"kind":"draw"})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Json state = harness.init(c.config);
        for (const auto &step : c.steps)
            state = harness.apply(state, step.op, step.args, step.action);
        const Json model = panel.readModel(state);
        EXPECT_EQ(model["totals"].dump(), c.totals);
        EXPECT_EQ(model["decision"].dump(), c.decision);
    }
    const test::CapabilityHarness single(panel, R"([{"id": "p1"}])");
    EXPECT_EQ(panel.readModel(single.init(panelConfig("sum")))["decision"].dump(),
              R"({"winner":"p1","kind":"majority"})");
}

TEST(JudgePanel, RecordsOneCardPerJudgeAndRoundAndIgnoresUnusableScores)
{
    const JudgePanel panel;
    const test::CapabilityHarness harness(panel);
    const struct
    {
        const char *name;
        bool perRound;
        std::vector<Step> steps;
        const char *rounds;
    } cases[] = {
        {"a second card replaces the first",
         true,
         {{"record_score", R"({"judge_id": "j1", "scores": {"p1": 9}})"},
          {"record_score", R"({"judge_id": "j1", "scores": {"p2": 10}})"}},
         R"({"1":{"j1":{"p2":10}}})"},
        {"without rounds every card lands in round 1",
         false,
         {{"record_score", R"({"judge_id": "j1", "round": 3, "scores": {"p1": 9}})"},
          {"record_score", R"({"judge_id": "j1", "round": 4, "scores": {"p1": 8}})"}},
         R"({"1":{"j1":{"p1":8}}})"},
        {"bad rounds fall back to the metadata, then 1",
         true,
         {{"record_score", R"({"judge_id": "j1", "round": 0, "scores": {"p1": 9}})",
           R"({"metadata": {"round": 2}})"},
          {"record_score", R"({"judge_id": "j2", "round": 1.0, "scores": {"p1": 7}})",
           R"({"metadata": {"round": -1}})"}},
         R"({"2":{"j1":{"p1":9}},"1":{"j2":{"p1":7}}})"},
        {"judge and scores from the metadata",
         true,
         {{"record_score", "{}",
           R"({"metadata": {"judge_id": "j3", "party_id": "p2", "score": 10}})"}},
         R"({"1":{"j3":{"p2":10}}})"},
        {"unusable cards are ignored",
         true,
         {{"record_score", R"({"judge_id": "j1", "scores": {"p1": "ten"}})"},
          {"record_score", R"({"judge_id": "j1", "party_id": "p1", "score": "ten"})"},
          {"record_score", R"({"judge_id": "j9", "scores": {"p1": 10}})"},
          {"score", R"({"judge_id": "j1", "scores": {"p1": 10}})"}},
         "{}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Json config = panelConfig("sum");
        config["per_round"] = c.perRound;
        Json state = harness.init(config);
        for (const auto &step : c.steps)
            state = harness.apply(state, step.op, step.args, step.action);
        EXPECT_EQ(state["scores_by_round"].dump(), c.rounds);
    }
}

TEST(JudgePanel, RefusesBadJudgesBeforeABadAggregation)
{
    const JudgePanel panel;
    const test::CapabilityHarness harness(panel);
    const struct
    {
        const char *config;
        const char *expected;
    } cases[] = {
        {R"({"judges": [], "aggregation": "vote"})",
         "JudgePanel config: judges must be a non-empty array"},
        {R"({"judges": ["j1", ""], "aggregation": "vote"})",
         "JudgePanel config: every judge id must be a non-empty string"},
        {R"({"judges": ["j1"], "aggregation": "vote"})",
         "JudgePanel config: aggregation must be one of sum, average, majority, drop_high_low, "
         "ten_point_must"},
        {R"({"judges": ["j1"], "aggregation": "sum", "per_round": "yes"})",
         "JudgePanel config: per_round must be a boolean"},
        {R"({"judges": ["j1"], "aggregation": "sum", "per_round": null})", "no failure"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(harness.initFailure(c.config), c.expected) << c.config;
}
