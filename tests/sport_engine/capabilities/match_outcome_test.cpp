/*
 * Drives three capabilities that decide how a match ends: a best-of-n count, a winner lookup and a
 * phase that switches on by condition. Each test builds a state from a JSON config with the
 * harness, places the read models of other capabilities beside it, applies an operation and
 * compares the outcome. The state passes from call to call as a JSON value, while the read models
 * sit in the harness, so a test has to set them before the operation that reads them. Malformed
 * configs are checked through the text of the failure.
 */
#include "sport_engine/capabilities/best_of_n.h"
#include "sport_engine/capabilities/conditional_phase.h"
#include "sport_engine/capabilities/winner_resolver.h"

#include "tests/sport_engine/support/capability_harness.h"

#include <gtest/gtest.h>

using namespace zavro;
using Json = nlohmann::ordered_json;

TEST(BestOfN, RecountsFromTheFeederLevelEveryTime)
{
    const BestOfN best;
    test::CapabilityHarness harness(best);
    // The threshold is more than half of n: 5 / 2 rounds down to 2, plus 1 gives 3. An even n of 4
    // gives 3 as well, because 2 wins out of 4 are no majority.
    const auto decisive = [&](int n) {
        Json config = Json::parse(R"({"feeder": "score", "feeder_level": "sets"})");
        config["n"] = n;
        return harness.init(config)["decisive_at"].get<int>();
    };
    EXPECT_EQ(decisive(5), 3);
    EXPECT_EQ(decisive(4), 3);
    EXPECT_EQ(decisive(3), 2);
    EXPECT_EQ(decisive(1), 1);

    // Every case below starts again from this untouched state, so no case sees the counts of the
    // one before.
    const Json start = harness.init(R"({"n": 5, "feeder": "score", "feeder_level": "sets"})");
    // With 3 each, both parties reach decisive_at 3 and party order settles it for p1. The 2.0 is
    // a floating-point JSON number, so it is not taken as a count of 2.
    const struct
    {
        const char *name;
        const char *feeder;
        const char *model;
    } cases[] = {
        {"three each: the first party wins", R"({"levels": {"sets": {"p1": 3, "p2": 3}}})",
         R"({"counts": {"p1": 3, "p2": 3}, "winner": "p1", "best_of": 5, "decisive_at": 3})"},
        {"a real and a missing party count 0", R"({"levels": {"sets": {"p1": 2.0}}})",
         R"({"counts": {"p1": 0, "p2": 0}, "winner": null})"},
        {"a missing level keeps the counts", R"({"levels": {"games": {"p1": 3}}})",
         R"({"counts": {"p1": 0, "p2": 0}, "winner": null})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        harness.readModels()["score"] = Json::parse(c.feeder);
        test::expectFields(best.readModel(harness.apply(start, "recount")), c.model);
    }

    // A correction that lowers the count takes the winner back.
    harness.readModels()["score"] = Json::parse(R"({"levels": {"sets": {"p1": 1, "p2": 3}}})");
    // The first recount reads 3 for p2, which reaches the threshold. The next one starts from the
    // state that already names p2 and reads 2, so the winner has to be worked out afresh and not
    // carried over.
    Json state = harness.apply(start, "recount");
    EXPECT_EQ(state["winner"], "p2");
    harness.readModels()["score"] = Json::parse(R"({"levels": {"sets": {"p1": 1, "p2": 2}}})");
    state = harness.apply(state, "recount");
    EXPECT_TRUE(state["winner"].is_null());

    // The checks run in the order n, feeder, feeder_level: this config breaks all three rules, yet
    // the message names n. The next one has a valid n and reports the feeder.
    EXPECT_EQ(harness.initFailure(R"({"n": 0, "feeder": "", "feeder_level": ""})"),
              "BestOfN config: n must be a positive integer");
    EXPECT_EQ(harness.initFailure(R"({"n": 3, "feeder": "", "feeder_level": ""})"),
              "BestOfN config: feeder must be a non-empty string");
    EXPECT_EQ(harness.initFailure(R"({"n": 3, "feeder": "s", "feeder_level": 1})"),
              "BestOfN config: feeder_level must be a non-empty string");
}

TEST(WinnerResolver, TakesTheFirstSourceNamingAWinnerElseReportsATieWhenAllowed)
{
    const WinnerResolver resolver;
    // The order of the sources is their priority. The extra weight key is there to show that it
    // has no effect and is not kept in the state.
    const char *sources = R"({"sources": [{"ref": "match_score", "field": "winner"},
                                          {"ref": "sets", "field": "winner", "weight": 2}],
                              "tie_allowed": true, "tie_label": {"en": "Draw"}})";
    // An empty string counts as no winner, just like null or a source without a read model, so the
    // search moves on to sets. The tie label appears in the result when a tie is reported and is
    // null when ties are not allowed.
    const struct
    {
        const char *name;
        const char *config;
        const char *readModels;
        const char *model;
    } cases[] = {
        {"both name a winner", sources,
         R"({"match_score": {"winner": "p2"}, "sets": {"winner": "p1"}})",
         R"({"winner": "p2", "is_tie": false, "source": "match_score"})"},
        {"only the second names one", sources,
         R"({"match_score": {"winner": ""}, "sets": {"winner": "p1"}})",
         R"({"winner": "p1", "source": "sets"})"},
        {"an uninitialised source is skipped", sources, R"({"sets": {"winner": "p1"}})",
         R"({"winner": "p1", "source": "sets"})"},
        {"no winner with ties allowed", sources, R"({"sets": {"winner": null}})",
         R"({"winner": null, "is_tie": true, "source": null, "tie_label": {"en": "Draw"}})"},
        {"no winner without ties", R"({"sources": [{"ref": "sets", "field": "winner"}]})", "{}",
         R"({"winner": null, "is_tie": false, "tie_label": null})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The read models go in through the constructor here, so each case needs a harness of its
        // own.
        const test::CapabilityHarness harness(resolver, R"([{"id": "p1"}, {"id": "p2"}])",
                                              Json::parse(c.readModels));
        const Json state = harness.init(c.config);
        test::expectFields(harness.applied(state, "resolve"), c.model);
    }
    const test::CapabilityHarness harness(resolver);
    // The stored sources are reduced to ref and field, in config order; the weight of 2 is gone.
    EXPECT_EQ(harness.init(sources)["sources"].dump(),
              R"([{"ref":"match_score","field":"winner"},{"ref":"sets","field":"winner"}])");
    EXPECT_EQ(harness.initFailure(R"({"sources": []})"),
              "WinnerResolver config: sources must be a non-empty array");
    EXPECT_EQ(harness.initFailure(R"({"sources": [{"ref": "a"}]})"),
              "WinnerResolver config: every source needs string ref and field");
    // Sources only need strings: empty ones pass, unlike the feeder names of BestOfN.
    EXPECT_EQ(harness.initFailure(R"({"sources": [{"ref": "", "field": ""}]})"), "no failure");
    EXPECT_EQ(harness.initFailure(R"({"sources": [{"ref": "a", "field": "b"}], "tie_allowed": 1})"),
              "WinnerResolver config: tie_allowed must be a boolean");
}

TEST(ConditionalPhase, ActivatesOnceWhenItsTriggerFirstHolds)
{
    const ConditionalPhase phase;
    test::CapabilityHarness harness(phase);
    // The path in the trigger leads to the read model stored under "clock", which the lines below
    // switch on and off.
    const Json start =
        harness.init(R"({"trigger": {"var": "capabilities.clock.terminated"}, "wraps": ["ot"]})");
    harness.readModels()["clock"] = Json::parse(R"({"terminated": false})");
    Json state = harness.apply(start, "evaluate_trigger", "{}", R"({"hlc": "h1"})");
    // A trigger that does not hold must leave the state identical down to its serialised text.
    EXPECT_EQ(state.dump(), start.dump());
    harness.readModels()["clock"]["terminated"] = true;
    state = harness.apply(state, "evaluate_trigger", "{}", R"({"hlc": "h2"})");
    // The trigger turns false again before h3. The phase stays active and keeps h2, the hlc of the
    // action that activated it, so later evaluations neither undo nor restamp it.
    harness.readModels()["clock"]["terminated"] = false;
    state = harness.apply(state, "evaluate_trigger", "{}", R"({"hlc": "h3"})");
    EXPECT_EQ(phase.readModel(state).dump(),
              R"({"active":true,"activated_at":"h2","wraps":["ot"]})");

    // An empty trigger object is refused, but an empty wraps array is fine; only its entries must
    // be non-empty strings.
    const struct
    {
        const char *config;
        std::string expected;
    } cases[] = {
        {R"({"trigger": {}, "wraps": []})",
         "ConditionalPhase config: trigger must be a non-empty predicate object"},
        {R"({"trigger": {"var": "x"}, "wraps": "ot"})",
         "ConditionalPhase config: wraps must be an array of capability ids"},
        {R"({"trigger": {"var": "x"}, "wraps": ["ot", ""]})",
         "ConditionalPhase config: every wraps entry must be a non-empty string"},
        {R"({"trigger": {"var": "x"}, "wraps": []})", "no failure"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(harness.initFailure(c.config), c.expected) << c.config;
}
