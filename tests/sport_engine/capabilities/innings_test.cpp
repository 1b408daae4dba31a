#include "sport_engine/capabilities/inning_loop.h"
#include "sport_engine/capabilities/out_counter.h"

#include "tests/sport_engine/support/capability_harness.h"

#include <gtest/gtest.h>

using namespace zavro;
using Json = nlohmann::ordered_json;
using test::Step;

TEST(InningLoop, AdvancesHalvesAndIterationsPlaysExtrasAndEndsOnConcession)
{
    const InningLoop loop;
    test::CapabilityHarness harness(loop);
    harness.readModels()["score"] = Json::parse(R"({"tied": true})");
    const char *nine = R"({"iteration_count": 9, "halves_per_iteration": 2})";
    const char *extras = R"({"iteration_count": 9, "halves_per_iteration": 2,
        "extra_iterations_when": {"var": "capabilities.score.tied"}})";
    const struct
    {
        const char *name;
        const char *config;
        const char *start;
        std::vector<Step> steps;
        const char *model;
    } cases[] = {
        {"half 1 to half 2",
         nine,
         "{}",
         {{"advance_half"}},
         R"({"current_iteration": 1, "current_half": 2, "terminated": false})"},
        {"half 2 to the next iteration",
         nine,
         "{}",
         {{"advance_half"}, {"advance_half"}},
         R"({"current_iteration": 2, "current_half": 1})"},
        {"the last half ends the loop",
         nine,
         R"({"current_iteration": 9, "current_half": 2})",
         {{"advance_half"}, {"advance_half"}},
         R"({"current_iteration": 9, "current_half": 1, "terminated": true, "in_extra": false})"},
        {"an extra iteration while the rule holds",
         extras,
         R"({"current_iteration": 9, "current_half": 2})",
         {{"advance_half"}},
         R"({"current_iteration": 10, "current_half": 1, "in_extra": true, "terminated": false})"},
        {"the rule is asked again after every extra",
         extras,
         R"({"current_iteration": 10})",
         {{"advance_iteration"}},
         R"({"current_iteration": 11, "in_extra": true})"},
        {"a rule that is not a map means no extras",
         R"({"iteration_count": 1, "halves_per_iteration": 1, "extra_iterations_when": true})",
         "{}",
         {{"advance_half"}},
         R"({"current_iteration": 1, "terminated": true})"},
        {"concede by argument",
         nine,
         "{}",
         {{"concede", R"({"party_id": "p2"})", R"({"metadata": {"party_id": "p1"}})"},
          {"advance_half"}},
         R"({"conceded_party": "p2", "terminated": true, "current_half": 1})"},
        {"concede by metadata",
         nine,
         "{}",
         {{"concede", R"({"party_id": 2})", R"({"metadata": {"party_id": "p1"}})"}},
         R"({"conceded_party": "p1", "terminated": true})"},
        {"the entity is no party to concede",
         nine,
         "{}",
         {{"concede", "{}", R"({"entityId": "p1"})"}},
         R"({"conceded_party": null, "terminated": false})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Json state = harness.init(c.config);
        state.update(Json::parse(c.start));
        for (const auto &step : c.steps)
            state = harness.apply(state, step.op, step.args, step.action);
        test::expectFields(loop.readModel(state), c.model);
    }
}

TEST(InningLoop, RefusesCountsThatAreNotPositiveIntegersIterationCountFirst)
{
    const InningLoop loop;
    const test::CapabilityHarness harness(loop);
    const std::string halves = "InningLoop config: halves_per_iteration must be a positive integer";
    const struct
    {
        const char *config;
        std::string expected;
    } cases[] = {
        {R"({"iteration_count": 9, "halves_per_iteration": 0})", halves},
        {R"({"iteration_count": 9, "halves_per_iteration": 1.5})", halves},
        {R"({"iteration_count": 0, "halves_per_iteration": 0})",
         "InningLoop config: iteration_count must be a positive integer"},
        {R"({"iteration_count": 1, "halves_per_iteration": 1})", "no failure"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(harness.initFailure(c.config), c.expected) << c.config;
}

TEST(OutCounter, CountsUpToItsThresholdAndBack)
{
    const OutCounter outs;
    const test::CapabilityHarness harness(outs);
    const struct
    {
        const char *name;
        std::vector<Step> steps;
        const char *model;
    } cases[] = {
        {"three outs fill it",
         {{"increment"}, {"increment"}, {"increment"}},
         R"({"value": 3, "threshold": 3, "remaining": 0, "terminated": true})"},
        {"a fourth keeps it full",
         {{"increment"}, {"increment"}, {"increment"}, {"increment"}},
         R"({"value": 3})"},
        {"by 5 stops at the threshold", {{"increment", R"({"by": 5})"}}, R"({"value": 3})"},
        {"reset empties it",
         {{"increment", R"({"by": 5})"}, {"reset"}},
         R"({"value": 0, "remaining": 3, "terminated": false})"},
        {"a text by counts one", {{"increment", R"({"by": "2"})"}}, R"({"value": 1})"},
        {"a negative by has no floor",
         {{"increment", R"({"by": -2})"}},
         R"({"value": -2, "remaining": 5})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Json state = harness.init(R"({"threshold": 3})");
        for (const auto &step : c.steps)
            state = harness.apply(state, step.op, step.args, step.action);
        test::expectFields(outs.readModel(state), c.model);
    }
    EXPECT_EQ(harness.initFailure(R"({"threshold": 0})"),
              "OutCounter config: threshold must be a positive integer");
}
