#include "sport_engine/capabilities/capability_args.h"
#include "sport_engine/capabilities/capability_contract.h"
#include "sport_engine/capabilities/capability_registry.h"
#include "sport_engine/capabilities/default_parties.h"
#include "sport_engine/capabilities/reducer_context.h"

#include "tests/sport_engine/support/test_capabilities.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zavro;
using Json = nlohmann::ordered_json;

namespace {

std::string thrownText(const std::function<void()> &call)
{
    try {
        call();
    } catch (const std::invalid_argument &e) {
        return e.what();
    }
    return "nothing thrown";
}

} // namespace

TEST(CapabilityRegistry, ResolvesAFreshInstancePerCallAndRefusesUnknownAndDuplicateTypes)
{
    const auto registry = test::testRegistry();
    EXPECT_EQ(registry.types(),
              (std::vector<std::string>{"ConditionalPhase", "Counter", "Roster"}));
    const auto first = registry.resolve("Counter");
    const auto second = registry.resolve("Counter");
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->type(), "Counter");
    EXPECT_EQ(thrownText([&] { registry.resolve("Clock"); }), "Unknown capability type: Clock");
    EXPECT_EQ(thrownText([] {
                  CapabilityRegistry({[] { return std::make_unique<test::CounterCapability>(); },
                                      [] { return std::make_unique<test::CounterCapability>(); }});
              }),
              "Duplicate capability type registered: Counter");
}

TEST(DefaultParties, TakeTheGivenPartiesElseOnePerAcceptedRole)
{
    struct Case
    {
        const char *name;
        const char *definition;
        const char *parties;
        const char *expected;
    };
    const Case cases[] = {
        {"given parties win", R"({"vocabulary": {"parties": {"roles": ["home"]}}})",
         R"([{"id": "a"}])", R"([{"id": "a"}])"},
        {"roles when none are given", R"({"vocabulary": {"parties": {"roles": ["home", "away"]}}})",
         "[]",
         R"([{"id": "p1", "name": {}, "role": "home", "entity_id": null},
             {"id": "p2", "name": {}, "role": "away", "entity_id": null}])"},
        {"skipped roles use up no number",
         R"({"vocabulary": {"parties": {"roles": ["home", "", 7, "away"]}}})", "[]",
         R"([{"id": "p1", "name": {}, "role": "home", "entity_id": null},
             {"id": "p2", "name": {}, "role": "away", "entity_id": null}])"},
        {"roles not a list", R"({"vocabulary": {"parties": {"roles": "home"}}})", "[]", "[]"},
        {"a level not a map", R"({"vocabulary": ["parties"]})", "[]", "[]"},
        {"no vocabulary", "{}", "null", "[]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DefaultParties::orSpecSlots(Json::parse(c.definition), Json::parse(c.parties)),
                  Json::parse(c.expected));
    }
}

TEST(CapabilityArgs, PreferArgumentsOverMetadataOverTheEntityAndSkipNonTexts)
{
    struct Case
    {
        const char *name;
        const char *action;
        const char *args;
        Json partyId;
        Json by;
    };
    const Case cases[] = {
        {"args first", R"({"metadata": {"party_id": "m", "by": 2}, "entityId": "e"})",
         R"({"party_id": "a", "by": 5})", "a", 5},
        {"a numeric args party falls through to the metadata",
         R"({"metadata": {"party_id": "m"}, "entityId": "e"})", R"({"party_id": 3, "by": null})",
         "m", nullptr},
        {"a null argument falls back to the metadata", R"({"metadata": {"by": 2}})",
         R"({"by": null})", nullptr, 2},
        {"the entity last", R"({"metadata": {"party_id": 4}, "entityId": "e"})", "{}", "e",
         nullptr},
        {"metadata not a map", R"({"metadata": ["by"], "entityId": 9})", "{}", nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto action = Json::parse(c.action);
        const auto args = Json::parse(c.args);
        EXPECT_EQ(resolvePartyId(action, args), c.partyId);
        EXPECT_EQ(resolveArg(action, args, "by"), c.by);
    }
    EXPECT_EQ(partyIds(Json::parse(R"([{"id": "p1"}, {"id": "p2"}])")),
              (std::vector<std::string>{"p1", "p2"}));
    EXPECT_EQ(thrownText([] { partyIds(Json::parse(R"([{"id": "p1"}, {"id": 2}])")); }),
              "Party 1 has no text `id`");
}

TEST(CapabilityRegistry, DefaultsHoldTheBuiltInTypesAndNoneChangesTheStateItIsGiven)
{
    const auto registry = CapabilityRegistry::defaults();
    EXPECT_EQ(registry.types(), (std::vector<std::string>{
                                    "BestOfN", "Clock", "ConditionalPhase", "HierarchicalScore",
                                    "InningLoop", "IntegerScoreSlot", "JudgePanel", "OutCounter",
                                    "PhaseTree", "PossessionToggle", "Roster", "WinnerResolver"}));
    const struct
    {
        const char *type;
        const char *config;
        std::vector<const char *> ops;
    } cases[] = {
        {"BestOfN", R"({"n": 3, "feeder": "score", "feeder_level": "sets"})", {"recount"}},
        {"Clock",
         R"({"duration_seconds": 60, "segments": [{"seconds": 30}]})",
         {"start", "stop", "resume", "advance_segment", "adjust", "reset"}},
        {"ConditionalPhase",
         R"({"trigger": {"==": [1, 1]}, "wraps": ["x"]})",
         {"evaluate_trigger"}},
        {"HierarchicalScore",
         R"({"levels": [{"id": "a", "win_when": true}, {"id": "b"}]})",
         {"award_point", "reset_level"}},
        {"InningLoop",
         R"({"iteration_count": 1, "halves_per_iteration": 1})",
         {"advance_half", "advance_iteration", "concede"}},
        {"IntegerScoreSlot", "{}", {"increment", "decrement", "set"}},
        {"JudgePanel", R"({"judges": ["j1"], "aggregation": "sum"})", {"record_score"}},
        {"OutCounter", R"({"threshold": 2})", {"increment", "reset"}},
        {"PhaseTree",
         R"({"phaseTreeJustification": "drill", "root": {"id": "r",
           "kind": "loop", "children": [{"id": "a", "kind": "atomic"}]}})",
         {"advance_phase", "reset"}},
        {"PossessionToggle", "{}", {"set", "toggle", "advance"}},
        {"Roster", R"({"positions": ["GK"], "bench": true})", {"set_lineup", "substitute"}},
        {"WinnerResolver", R"({"sources": [{"ref": "score", "field": "leader"}]})", {"resolve"}},
    };
    const Json root = ReducerContext::makeRoot(
        Json::parse(R"([{"id": "p1"}, {"id": "p2"}])"),
        Json::parse(R"({"score": {"leader": "p1", "levels": {"sets": {"p1": 2}}}})"),
        Json::parse(R"({"last_reduced_hlc": null, "actions_total": 1, "actions_synthetic": 0})"));
    const Json actions = Json::array();
    const ReducerContext context(root, actions);
    // Arguments every type can act on, so each op really changes something.
    const Json args = Json::parse(R"({"party_id": "p1", "by": 1, "value": 4, "delta": 5,
        "level_id": "a", "judge_id": "j1", "scores": {"p1": 10}, "slot_id": "p1:0",
        "number": "9", "players": [{"number": "1"}]})");
    const Json action = Json::parse(R"({"id": "a1", "hlc": "h1", "metadata": {}})");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const auto capability = registry.resolve(c.type);
        EXPECT_EQ(capability->type(), c.type);
        const auto contribution = capability->uiContribution();
        EXPECT_TRUE(contribution["widgets"].is_array() &&
                    contribution["operator_controls"].is_array());
        Json state = capability->init(Json::parse(c.config), context);
        bool changedOnce = false;
        for (const char *op : c.ops) {
            SCOPED_TRACE(op);
            const Json before = state;
            const Json next = capability->apply(state, action, op, args, context);
            EXPECT_EQ(state.dump(), before.dump());
            changedOnce = changedOnce || next != state;
            // The clock records the action of any op; every other type ignores an unknown one.
            if (std::string(c.type) != "Clock") {
                EXPECT_EQ(capability->apply(next, action, "no_such_op", args, context).dump(),
                          next.dump());
            }
            state = next;
        }
        EXPECT_TRUE(changedOnce);
    }
}
