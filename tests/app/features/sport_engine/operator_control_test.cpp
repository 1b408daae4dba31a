/*
 * Tests how an operator's input becomes a stored session action or annuls one, and how the JSON of
 * a control is read. The cubit tests submit through the real use cases on the fixture's database,
 * then check both the cubit's final state and the stored document or the log. The other tests need
 * no database: they pass parsed control JSON to static functions and compare the answers,
 * including for malformed input.
 */
#include "app/features/sport_engine/controller/operator_control_cubit.h"
#include "app/features/sport_engine/model/operator_control.h"

#include "domain/documents/action/session_action_document.h"
#include "tests/app/features/sport_engine/sport_engine_store_fixture.h"

#include <future>

using namespace zavro;
using zavro::test::runTask;
using zavro::test::runUntil;
using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// This is 2024-03-01 10:00:00 UTC, a fixed time so that start times and formatted dates can be
// compared exactly.
const auto submittedAt = std::chrono::system_clock::time_point{1'709'287'200s};

class OperatorControlCubitTest : public test::SportEngineStoreFixture
{
protected:
    OperatorControlCubitTest() { write(session("s1")); }

    // The clock handed in always answers `submittedAt`. A session id that was never stored makes
    // submitting an action fail.
    std::unique_ptr<OperatorControlCubit> cubit(const std::string &sessionId = "s1")
    {
        return std::make_unique<OperatorControlCubit>(m_create, "org-1", sessionId, m_tombstone,
                                                      [] { return submittedAt; });
    }
    /// The metadata of the stored action, as JSON text.
    std::string metadataOf(const std::string &actionId)
    {
        // An action that is not stored gives the text "missing", so a comparison fails readably
        // instead of reading an empty document.
        const auto document = runTask(m_documents.getDocument(actionId)).value();
        if (!document)
            return "missing";
        return SessionActionDocument::fromDocument(*document).metadata().get().dump();
    }
};

TEST_F(OperatorControlCubitTest, TheFormOverridesFixedMetadataAtItsFirstPosition)
{
    struct Case
    {
        const char *name;
        // Empty means that the control has no fixed metadata, which differs from having some of
        // the wrong type.
        std::optional<Json> fixed;
        OperatorFormValues form;
        const char *metadata;
    };
    // In the first case the form's "goal" replaces "miss" but stays in second place, and the new
    // key goes to the end. A list as fixed metadata counts as none. A value that did not parse
    // keeps its key with null, and a time is written in UTC with milliseconds: 10:00:00 plus 90s
    // gives 10:01:30.000Z.
    const Case cases[] = {
        {"merge order",
         Json{{"party_id", "p1"}, {"outcome", "miss"}},
         {{"outcome", JsonValue{Json("goal")}}, {"shooter", JsonValue{Json("slot-7")}}},
         R"({"party_id":"p1","outcome":"goal","shooter":"slot-7"})"},
        {"nothing", std::nullopt, {}, "{}"},
        {"fixed metadata that is no object", Json::array({1}), {}, "{}"},
        {"a value that did not parse",
         std::nullopt,
         {{"minute", std::monostate{}}},
         R"({"minute":null})"},
        {"a date and time",
         std::nullopt,
         {{"at", submittedAt + 90s}},
         R"({"at":"2024-03-01T10:01:30.000Z"})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto control = cubit();
        runTask(control->submitEmitAction(
            "SHOT", c.fixed ? std::optional(JsonValue{*c.fixed}) : std::nullopt, c.form));
        // The submission has finished by now, so any state other than submitted gives null here
        // and ends the test.
        const auto *submitted = std::get_if<OperatorControlSubmitted>(&control->state());
        ASSERT_TRUE(submitted);
        ASSERT_TRUE(submitted->sessionActionId);
        EXPECT_EQ(metadataOf(*submitted->sessionActionId), c.metadata);
        const auto action = SessionActionDocument::read(
            *runTask(m_documents.getDocument(*submitted->sessionActionId)).value());
        ASSERT_TRUE(action.ok());
        EXPECT_EQ(action.value().startTime, submittedAt);
        EXPECT_EQ(action.value().eventType, "SHOT");
    }
}

TEST_F(OperatorControlCubitTest, FailuresBecomeTheStateAndAClosedCubitDropsItsOutcome)
{
    struct Case
    {
        const char *name;
        // Starts the submission under test, so that one loop covers both kinds.
        std::function<QCoro::Task<>(OperatorControlCubit &)> submit;
        const char *message;
        const char *warning;
    };
    // Both cases run in a session that does not exist. The tombstone still reports the action as
    // not found, because that is the target it names.
    const Case cases[] = {
        {"no such session",
         [](OperatorControlCubit &c) { return c.submitEmitAction("SHOT", std::nullopt, {}); },
         "Session not found", "emit_action submit failed: Session not found"},
        {"an empty target",
         [](OperatorControlCubit &c) { return c.submitTombstone(std::nullopt, ""); },
         "SessionAction not found", "tombstone submit failed: SessionAction not found"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The log history is shared by the whole process. Without clearing it the second case
        // would also see the warning of the first, and exactly one line is expected.
        LogHub::instance().clearHistory();
        auto control = cubit("missing");
        runTask(c.submit(*control));
        const auto *failed = std::get_if<OperatorControlFailed>(&control->state());
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->failure.message(), std::optional<std::string>(c.message));
        EXPECT_EQ(logLines("OperatorControlCubit"), std::vector<std::string>{c.warning});
    }

    // Dismissed while the write runs: the action is written, the state stays where it was. The
    // database thread is held until the cubit is closed, so the write is surely still on its way.
    auto control = cubit();
    // The job below gets its own copy of the shared future and blocks on it until the promise is
    // fulfilled.
    std::promise<void> release;
    auto held = release.get_future().share();
    auto holding = m_db.run<bool>([held](DbConnection &) -> Result<bool> {
        held.wait();
        return true;
    });
    // The call runs up to its first wait before it returns, so the submitting state is visible
    // without the event loop turning.
    auto running = control->submitEmitAction("SHOT", std::nullopt, {});
    EXPECT_EQ(control->state(), OperatorControlSubmissionState{OperatorControlSubmitting{}});
    // Closing has to come before the release; otherwise the write could finish first and the state
    // would move on to submitted.
    control->close();
    release.set_value();
    ASSERT_TRUE(runTask(std::move(holding)).ok());
    runTask(std::move(running));
    // The finished write must not touch the state of a closed cubit.
    EXPECT_EQ(control->state(), OperatorControlSubmissionState{OperatorControlSubmitting{}});
    std::vector<CrdtDocument> written;
    auto watch = children("s1").listen(
        [&](const std::vector<CrdtDocument> &documents) { written = documents; });
    // Exactly one document: the failed submissions above wrote nothing to this session, and
    // closing did not cancel the write.
    ASSERT_TRUE(runUntil([&] { return written.size() == 1; }));

    // A tombstone annuls it and carries no id.
    auto annul = cubit();
    // The note is trimmed and stored in the metadata of the annulled action itself, which was
    // empty before.
    runTask(annul->submitTombstone(std::string(" wrong player "), written[0].id));
    EXPECT_EQ(annul->state(), OperatorControlSubmissionState{OperatorControlSubmitted{}});
    EXPECT_EQ(metadataOf(written[0].id), R"({"operator_note":"wrong player"})");
}

TEST(OperatorControl, AnswersWhatATapDoesAndWhereThePlayerGoes)
{
    struct Case
    {
        const char *control;
        // Whether a tap submits at once, without opening a form first.
        bool quick;
        std::optional<std::string> athleteField;
        std::optional<std::string> party;
    };
    // A tap is quick without inputs or when the only input is an optional athlete picker. A
    // required picker, a second input, a tombstone or a property that is no object all rule it
    // out. The athlete field is found even when the tap is not quick, as with "assist" behind a
    // text input. An empty party id or one that is a number counts as none.
    const Case cases[] = {
        {R"({"id":"goal"})", true, std::nullopt, std::nullopt},
        {R"({"id":"g","input_schema":{"properties":{"shooter":{"x-input":"athlete-picker"}}},
            "fixed_metadata":{"party_id":"p2"}})",
         true, "shooter", "p2"},
        {R"({"id":"g","input_schema":{"required":["shooter"],"properties":{"shooter":
            {"x-input":"athlete-picker"}}}})",
         false, "shooter", std::nullopt},
        {R"({"id":"g","input_schema":{"properties":{"note":{"x-input":"text"},
            "assist":{"x-input":"athlete-picker"}}},"fixed_metadata":{"party_id":""}})",
         false, "assist", std::nullopt},
        {R"({"id":"t","kind":"tombstone","fixed_metadata":{"party_id":2}})", false, std::nullopt,
         std::nullopt},
        {R"({"id":"g","input_schema":{"required":[],"properties":{"x":7}}})", false, std::nullopt,
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.control);
        const auto control = Json::parse(c.control);
        EXPECT_EQ(OperatorControl::isQuickTapControl(control), c.quick);
        EXPECT_EQ(OperatorControl::athleteFieldOf(control), c.athleteField);
        EXPECT_EQ(OperatorControl::controlPartyId(control), c.party);
    }
}

TEST(OperatorControl, FindsTheAthleteFieldOfAnEventTypeAlsoWhileTheManifestHidesItsControl)
{
    // The definition keeps its controls under "ui", the manifest at the top level. The first GOAL
    // control has no picker, so the search must go on to the second one.
    const auto definition = Json::parse(R"({"ui":{"operator_controls":[
        {"id":"plain","emits":"GOAL"},
        {"id":"hidden","emits":"GOAL","input_schema":{"properties":{"scorer":{"x-input":"athlete-picker"}}}}]}})");
    const auto manifest = Json::parse(R"({"operator_controls":[
        {"id":"save","emits":"SAVE","input_schema":{"properties":{"keeper":{"x-input":"athlete-picker"}}}}]})");
    EXPECT_EQ(OperatorControl::athleteFieldForEventType("GOAL", &definition, &manifest), "scorer");
    // The definition has no control for SAVE, so the answer comes from the manifest.
    EXPECT_EQ(OperatorControl::athleteFieldForEventType("SAVE", &definition, &manifest), "keeper");
    EXPECT_EQ(OperatorControl::athleteFieldForEventType("SAVE", nullptr, nullptr), std::nullopt);
    // Here "ui" is a list and the controls are an object, the reverse of what is expected. Passed
    // in both roles, it must give no field rather than throw.
    const auto noList = Json::parse(R"({"ui":[],"operator_controls":{}})");
    EXPECT_EQ(OperatorControl::athleteFieldForEventType("GOAL", &noList, &noList), std::nullopt);
}

} // namespace
