#include "sport_engine/capabilities/clock.h"

#include "tests/sport_engine/support/capability_harness.h"

#include <gtest/gtest.h>

using namespace zavro;
using Json = nlohmann::ordered_json;
using test::Step;

TEST(Clock, RefusesADurationThatIsNotAPositiveIntegerAndANonBooleanStoppable)
{
    const Clock clock;
    const test::CapabilityHarness harness(clock);
    const std::string durationText = "Clock config: duration_seconds must be a positive integer";
    const struct
    {
        const char *config;
        std::string expected;
    } cases[] = {
        {R"({"duration_seconds": 0})", durationText},
        {R"({"duration_seconds": -60})", durationText},
        {R"({"duration_seconds": 2700.0})", durationText},
        {R"({"duration_seconds": "2700"})", durationText},
        {R"({})", durationText},
        {R"({"duration_seconds": 60, "stoppable": "no"})",
         "Clock config: stoppable must be a boolean"},
        {R"({"duration_seconds": 60, "stoppable": null, "segments": "halves"})", "no failure"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.config);
        EXPECT_EQ(harness.initFailure(c.config), c.expected);
    }
}

TEST(Clock, RunsItsOperationsOverTheStateAndRecordsTheActionThatChangedIt)
{
    const Clock clock;
    const test::CapabilityHarness harness(clock);
    const char *halves = R"({"duration_seconds": 5400, "segments": [
        {"seconds": 2700, "label": {"en": "1st half"}}, {"seconds": 2700, "label": {"en": "2nd"}}]})";
    const struct
    {
        const char *name;
        const char *config;
        std::vector<Step> steps;
        const char *state;
        const char *model;
    } cases[] = {
        {"stop on a clock that cannot stop changes nothing, the action id included",
         R"({"duration_seconds": 60, "stoppable": false})",
         {{"start", "{}", R"({"id": "s"})"}, {"stop", "{}", R"({"id": "x"})"}},
         R"({"running": true, "last_op_action_id": "s"})",
         "{}"},
        {"pause is stop",
         R"({"duration_seconds": 60})",
         {{"start"}, {"pause"}},
         R"({"running": false, "last_op_action_id": "a1"})",
         "{}"},
        {"resume on a terminated clock changes nothing, start still runs it",
         R"({"duration_seconds": 60})",
         {{"advance_segment", "{}", R"({"id": "end"})"}, {"resume", "{}", R"({"id": "r"})"}},
         R"({"running": false, "terminated": true, "last_op_action_id": "end"})",
         R"({"elapsed": 60, "remaining": 0, "terminated": true})"},
        {"start after the end",
         R"({"duration_seconds": 60})",
         {{"advance_segment"}, {"start"}},
         R"({"running": true, "terminated": true})",
         "{}"},
        {"adjust -90 from 60 stops at 0",
         R"({"duration_seconds": 600})",
         {{"adjust", R"({"delta": 60})"}, {"adjust", R"({"delta": -90})"}},
         R"({"elapsed": 0})",
         R"({"remaining": 600})"},
        {"a real delta is truncated toward zero",
         R"({"duration_seconds": 600})",
         {{"adjust", R"({"delta": 1.9})"}, {"adjust", R"({"delta": -0.9})"}},
         R"({"elapsed": 1})",
         "{}"},
        {"the delta may come from the metadata",
         R"({"duration_seconds": 600})",
         {{"adjust", "{}", R"({"metadata": {"delta": 30}})"}},
         R"({"elapsed": 30})",
         "{}"},
        {"no delta still records the action",
         R"({"duration_seconds": 600})",
         {{"adjust", "{}", R"({"id": "adj"})"}},
         R"({"elapsed": 0, "last_op_action_id": "adj"})",
         "{}"},
        {"a huge real delta counts as none",
         R"({"duration_seconds": 600})",
         {{"adjust", R"({"delta": 10})"},
          {"adjust", R"({"delta": 1e300})"},
          {"adjust", R"({"delta": -1e300})"}},
         R"({"elapsed": 10})",
         "{}"},
        {"two halves of 2700: first advance",
         halves,
         {{"start"}, {"advance_segment"}},
         R"({"current_segment": 1, "elapsed": 2700, "running": false, "terminated": false})",
         R"({"remaining": 2700, "current_segment_label": {"en": "2nd"}})"},
        {"two halves of 2700: second advance ends the clock",
         halves,
         {{"advance_segment"}, {"advance_segment"}},
         R"({"current_segment": 2, "elapsed": 5400, "terminated": true})",
         R"({"remaining": 0, "current_segment_label": null})"},
        {"a third advance counts on without more time",
         halves,
         {{"advance_segment"}, {"advance_segment"}, {"advance_segment"}},
         R"({"current_segment": 3, "elapsed": 5400, "terminated": true})",
         R"({"current_segment_label": null})"},
        {"an unsegmented clock ends at its duration",
         R"({"duration_seconds": 3600})",
         {{"advance_segment"}},
         R"({"elapsed": 3600, "terminated": true, "current_segment": 0})",
         R"({"remaining": 0})"},
        {"reset after the end keeps the segments",
         halves,
         {{"start"}, {"advance_segment"}, {"advance_segment"}, {"reset"}},
         R"({"elapsed": 0, "running": false, "current_segment": 0, "terminated": false,
             "segment_count": 2})",
         R"({"current_segment_label": {"en": "1st half"}})"},
        {"elapsed past the duration leaves nothing remaining",
         R"({"duration_seconds": 60})",
         {{"adjust", R"({"delta": 90})"}},
         R"({"elapsed": 90})",
         R"({"remaining": 0})"},
        {"an unknown op changes no clock field but records the action",
         R"({"duration_seconds": 60})",
         {{"warp", "{}", R"({"id": "w"})"}},
         R"({"elapsed": 0, "running": false, "last_op_action_id": "w"})",
         "{}"},
        {"an action without a text id records nothing",
         R"({"duration_seconds": 60})",
         {{"start", "{}", R"({"id": 7})"}},
         R"({"running": true, "last_op_action_id": null})",
         "{}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Json state = harness.init(c.config);
        for (const auto &step : c.steps)
            state = harness.apply(state, step.op, step.args, step.action);
        test::expectFields(state, c.state);
        test::expectFields(clock.readModel(state), c.model);
    }
}

TEST(Clock, LeavesADamagedSegmentListAloneExceptForTheActionId)
{
    const Clock clock;
    const test::CapabilityHarness harness(clock);
    Json state = harness.init(R"({"duration_seconds": 60, "segments": [{"seconds": 30}]})");
    state["current_segment"] = "first";
    Json expected = state;
    expected["last_op_action_id"] = "a1";
    EXPECT_EQ(harness.apply(state, "advance_segment").dump(), expected.dump());
    EXPECT_EQ(clock.readModel(Json::object()).dump(),
              R"({"duration_seconds":0,"elapsed":0,"remaining":0,"running":false,)"
              R"("current_segment":0,"current_segment_label":null,"terminated":false})");
}
