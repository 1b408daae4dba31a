/*
 * Covers who holds possession and which player fills which slot. The possession cases run a list
 * of steps from a fresh state and look at the read model at the end. The roster tests build
 * numbered field and bench slots, fill them by line-up or substitution, and compare the stored
 * slots with the view made from them. The last test ties the two ways of applying an operation
 * together: the in-place form must report a change exactly when the serialised state differs, and
 * must end in the same state as the copying form.
 */
#include "sport_engine/capabilities/possession_toggle.h"
#include "sport_engine/capabilities/roster.h"

#include "tests/sport_engine/support/capability_harness.h"

#include <gtest/gtest.h>

using namespace zavro;
using Json = nlohmann::ordered_json;
using test::Step;

TEST(PossessionToggle, PassesPossessionOnDemandOrEveryNSteps)
{
    const PossessionToggle possession;
    const char *three = R"([{"id": "p1"}, {"id": "p2"}, {"id": "p3"}])";
    // Without init_party_id the first party starts. Each advance adds 1 to the counter; at every_n
    // it returns to 0 and possession passes if it can. With every_n 2 the counter goes 1, then 0,
    // and p1 hands over to p2. Without a usable every_n the limit is 1, so each advance resets the
    // counter, even for a guest who has no successor in the list.
    const struct
    {
        const char *name;
        const char *parties;
        const char *config;
        // A step may give just the operation; arguments and action then take their defaults.
        std::vector<Step> steps;
        const char *model;
    } cases[] = {
        {"toggle wraps from the last party",
         three,
         R"({"init_party_id": "p3"})",
         {{"toggle"}},
         R"({"current": "p1"})"},
        {"a single party keeps it, advance still counts",
         R"([{"id": "p1"}])",
         R"({"rotate": {"every_n": 2}})",
         {{"toggle"}, {"advance"}},
         R"({"current": "p1", "rotate_counter": 1})"},
        {"the counter resets at rotate_every even when possession cannot pass",
         R"([{"id": "p1"}])",
         R"({"rotate": {"every_n": 2}})",
         {{"advance"}, {"advance"}},
         R"({"current": "p1", "rotate_counter": 0})"},
        {"a current outside the parties stays",
         three,
         "{}",
         {{"set", R"({"party_id": "guest"})"}, {"toggle"}, {"advance"}},
         R"({"current": "guest", "rotate_counter": 0})"},
        {"every second advance passes",
         three,
         R"({"rotate": {"every_n": 2}})",
         {{"advance"}},
         R"({"current": "p1", "rotate_counter": 1})"},
        {"the second advance passes and resets",
         three,
         R"({"rotate": {"every_n": 2}})",
         {{"advance"}, {"advance"}},
         R"({"current": "p2", "rotate_counter": 0})"},
        {"a bad every_n means every step",
         three,
         R"({"rotate": {"every_n": 0}})",
         {{"advance"}},
         R"({"current": "p2", "rotate_counter": 0})"},
        {"set reads its arguments only",
         three,
         "{}",
         {{"set", "{}", R"({"metadata": {"party_id": "p3"}})"}},
         R"({"current": "p1"})"},
        {"a start party without parties cannot pass",
         "[]",
         R"({"init_party_id": "home"})",
         {{"toggle"}},
         R"({"current": "home"})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The parties belong to the harness, so a case with a different list needs its own.
        const test::CapabilityHarness harness(possession, c.parties);
        Json state = harness.init(c.config);
        for (const auto &step : c.steps)
            state = harness.apply(state, step.op, step.args, step.action);
        test::expectFields(possession.readModel(state), c.model);
    }
    // An empty party list is an error only when the config names no starting party either; the
    // last case above starts with "home" and works.
    const test::CapabilityHarness noParties(possession, "[]");
    // The escape in this ordinary string stands for a long dash, which the message has to contain
    // as well.
    EXPECT_EQ(noParties.initFailure("{}"),
              "PossessionToggle init: cannot determine init party \u2014 no parties in context");
}

TEST(Roster, NumbersFieldAndBenchSlotsPerPartyAndListsTheirSubjects)
{
    const Roster roster;
    const test::CapabilityHarness harness(roster);
    // The empty string and the 4 are no usable positions, which leaves two field slots per party
    // and as many bench slots. Line-up entries are matched by index, field first and then bench,
    // and an unusable entry still takes its place: "x" leaves p1:bench:0 empty and Bo lands in
    // p1:bench:1. The number 2 is no text and becomes null.
    const Json state = harness.init(R"({"positions": ["GK", "LB", "", 4], "bench": true,
        "lineups": {"p1": [{"number": "1", "name": "Ana"}, {"number": 2}, "x",
                           {"number": "12", "name": "Bo"}]}})");
    std::vector<std::string> ids;
    for (const auto &slot : state["slots"])
        ids.push_back(slot["id"]);
    // Slots are stored party by party, the field before the bench. Later tests rely on this order
    // when they pick a slot by index.
    EXPECT_EQ(ids, (std::vector<std::string>{"p1:0", "p1:1", "p1:bench:0", "p1:bench:1", "p2:0",
                                             "p2:1", "p2:bench:0", "p2:bench:1"}));
    const Json model = roster.readModel(state);
    EXPECT_EQ(model["lineup"]["p1"].dump(),
              R"([{"id":"p1:0","position":"GK","number":"1","name":"Ana"},)"
              R"({"id":"p1:1","position":"LB","number":null,"name":null}])");
    EXPECT_EQ(model["bench"]["p1"].dump(),
              R"([{"id":"p1:bench:0","position":null,"number":null,"name":null},)"
              R"({"id":"p1:bench:1","position":null,"number":"12","name":"Bo"}])");
    // Two parties with two field and two bench slots each make 8 subjects, filled or not.
    EXPECT_EQ(model["subjects"].size(), 8U);
    EXPECT_EQ(model["lineup"]["p2"].size(), 2U);

    // Parties given in the config replace those of the context, and entries that are no non-empty
    // string are dropped. Without a bench the model has no bench key at all.
    const Json plain = harness.init(R"({"parties": ["home", 3, ""], "positions": ["C"]})");
    EXPECT_EQ(roster.readModel(plain).dump(),
              R"({"lineup":{"home":[{"id":"home:0","position":"C","number":null,"name":null}]},)"
              R"("subjects":[{"id":"home:0","position":"C","number":null,"name":null}]})");
}

TEST(Roster, SetsLineupsAndSubstitutesSlotByArgumentOrMetadata)
{
    const Roster roster;
    const test::CapabilityHarness harness(roster);
    // Three empty players leave their slots blank, so that only the last bench slot is taken at
    // the start.
    const Json start = harness.init(R"({"positions": ["GK", "LB"], "bench": true,
        "lineups": {"p1": [{}, {}, {}, {"number": "99", "name": "Keep"}]}})");
    // Unlike the initial line-ups, this operation drops an unusable entry and closes the gap: Bea
    // moves up to p1:1 and Cy to p1:bench:0. Three players for four slots leave the fourth as it
    // was, so Keep stays.
    const Json lineup = harness.apply(start, "set_lineup", R"({"party_id": "p1", "players": [
        {"number": "1", "name": "Ana", "roster_slot_id": "rs-1"}, "skip me",
        {"number": 7, "name": "Bea"}, {"number": "14", "name": "Cy"}]})");
    const Json model = roster.readModel(lineup);
    EXPECT_EQ(model["lineup"]["p1"].dump(),
              R"([{"id":"p1:0","position":"GK","number":"1","name":"Ana","roster_slot_id":"rs-1"},)"
              R"({"id":"p1:1","position":"LB","number":null,"name":"Bea"}])");
    EXPECT_EQ(model["bench"]["p1"].dump(),
              R"([{"id":"p1:bench:0","position":null,"number":"14","name":"Cy"},)"
              R"({"id":"p1:bench:1","position":null,"number":"99","name":"Keep"}])");
    // Index 4 is p2:0, the first slot after the four of p1; a line-up for one party must not touch
    // the other.
    EXPECT_EQ(lineup["slots"][4].dump(), start["slots"][4].dump());

    // Arguments and metadata are combined key by key: the number comes from the first, the slot
    // and the name from the second. The name 5 is present but no text, so it clears the old name,
    // while the roster slot id, which is not mentioned, survives.
    const Json swapped = harness.apply(lineup, "substitute", R"({"number": "8"})",
                                       R"({"metadata": {"slot_id": "p1:0", "name": 5}})");
    EXPECT_EQ(swapped["slots"][0].dump(),
              R"({"id":"p1:0","party_id":"p1","position":"GK","number":"8","name":null,)"
              R"("roster_slot_id":"rs-1"})");
    EXPECT_EQ(harness.apply(lineup, "substitute", R"({"slot_id": "p9:0", "number": "1"})")["slots"]
                  .dump(),
              lineup["slots"].dump());
    // Players must be an array; an object leaves the whole state as it is.
    EXPECT_EQ(harness.apply(lineup, "set_lineup", R"({"party_id": "p1", "players": {}})").dump(),
              lineup.dump());
}

TEST(Roster, ReportsAChangeInPlaceExactlyWhenTheStateChanged)
{
    const Roster roster;
    const test::CapabilityHarness harness(roster);
    const Json start = harness.init(R"({"positions": ["GK"], "bench": true,
        "lineups": {"p1": [{"number": "1", "name": "Ana", "roster_slot_id": "rs-1"}]}})");
    // Applying the line-up once beforehand gives p1:0 its roster slot id, so repeating the same
    // line-up below is a true no-op.
    const Json lineup = harness.apply(start, "set_lineup", R"({"party_id": "p1", "players": [
        {"number": "1", "name": "Ana", "roster_slot_id": "rs-1"}]})");
    // A value equal to the stored one is no change, and neither is an unknown slot, a missing slot
    // id, an empty line-up or an unknown operation. Leaving out the roster slot id in a line-up is
    // a change, because the stored rs-1 is lost.
    struct Case
    {
        const char *op;
        const char *args;
        bool changes;
    } const cases[] = {
        {"substitute", R"({"slot_id": "p1:0", "number": "9"})", true},
        {"substitute", R"({"slot_id": "p1:0", "number": "1"})", false},
        {"substitute", R"({"slot_id": "p1:0", "number": 1})", true}, // a number is no text: null
        {"substitute", R"({"slot_id": "p1:0", "name": "Bea"})", true},
        {"substitute", R"({"slot_id": "p9:0", "number": "9"})", false},
        {"substitute", R"({"number": "9"})", false},
        // The same player again, once the slot carries a roster slot id.
        {"set_lineup", R"({"party_id": "p1", "players": [{"number": "1", "name": "Ana",
            "roster_slot_id": "rs-1"}]})",
         false},
        {"set_lineup", R"({"party_id": "p1", "players": [{"number": "1", "name": "Ana"}]})", true},
        {"set_lineup", R"({"party_id": "p2", "players": []})", false},
        {"bench_everyone", "{}", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + c.args);
        const Json action = Json::parse(R"({"id": "a1"})");
        const Json args = Json::parse(c.args);
        // The in-place form modifies its argument, so each case works on a copy and keeps the
        // line-up for the comparisons.
        Json state = lineup;
        const bool changed = roster.applyInPlace(state, action, c.op, args, harness.context());
        EXPECT_EQ(changed, c.changes);
        // The flag is checked against the real difference too, so a wrong expectation in the table
        // cannot hide a wrong report.
        EXPECT_EQ(changed, state.dump() != lineup.dump());
        EXPECT_EQ(state.dump(), roster.apply(lineup, action, c.op, args, harness.context()).dump());
    }
    // A first line-up adds the roster slot id key to slots without one: a change though null.
    Json bare = start;
    EXPECT_TRUE(roster.applyInPlace(bare, Json::object(), "set_lineup",
                                    Json::parse(R"({"party_id": "p2", "players": [{}]})"),
                                    harness.context()));
    // Index 2 is p2:0, after the one field slot and the one bench slot of p1.
    EXPECT_TRUE(bare["slots"][2].contains("roster_slot_id"));
}
