#include "sport_engine/capabilities/capability_args.h"
#include "sport_engine/capabilities/capability_contract.h"
#include "sport_engine/capabilities/capability_registry.h"
#include "sport_engine/capabilities/default_parties.h"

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
