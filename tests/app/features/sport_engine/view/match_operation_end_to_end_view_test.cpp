/*
 * Runs whole match scenarios through the registered services: a sport definition is put in the
 * cache, a session document is written, its workspace is opened by location, and taps on the
 * rendered QML must come back as stored session events. SetUp() fills the service locator,
 * openWorkspace() builds the page and turns live tagging on, and show() puts that page in a
 * window. Pages, windows and the stored manifest change asynchronously, so the tests poll with
 * runUntil() and look items up again on each try. The window shows the gate of m_host, so it has
 * to be closed before the host is replaced or dropped.
 */
#include "tests/app/di/registered_app_test.h"

#include "app/features/scene_container/view/menu/container_menu_controller.h"
#include "app/features/scene_container/view/menu/scene_menu_controller.h"
#include "app/features/scene_container/view/menu/scene_menu_row.h"
#include "app/features/scene_container/view/scene_container_page_controller.h"
#include "app/features/session/session_page_bloc.h"
#include "app/features/session/view/live_tagging_page_controller.h"
#include "app/features/session/view/session_container_gate.h"
#include "app/features/sport_engine/view/tracking/handball_cockpit_model.h"
#include "app/features/sport_engine/view/widgets/athlete_picker_host.h"
#include "app/features/sport_engine/view/widgets/operator_control_bar_model.h"
#include "app/routing/app_route.h"
#include "app/shared/channels/method_channel.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/views/lists/keyed_rows_model.h"
#include "data/services/media_server/media_server_impl.h"
#include "data/services/zavro_db/dao/sport_mode_spec_cache_dao.h"
#include "data/services/zavro_db/dao/sport_session_engine_state_dao.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/account/entity_membership.h"
#include "domain/features/account/server_auth_session.h"
#include "domain/features/media/media_server.h"
#include "domain/features/online/online_state_repository.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/sessions/use_cases/create_session_action_use_case.h"
#include "domain/models/scene/session_event.h"
#include "tests/app/features/scene_container/view/routed_workspace.h"
#include "tests/domain/crdt/document_builder.h"
#include "tests/fakes/fake_active_voice_session.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_box_state_source.h"
#include "tests/fakes/fake_entity_visibility_repository.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/fakes/fake_presentation_service.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/service_replacements.h"
#include "tests/support/test_window.h"
#include "tests/support/voice_without_host.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTcpServer>
#include <QTest>
#include <QVariantMap>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

// One id is shared by the coach's membership, the session documents and the container location.
// With different ids the signed-in user would not be a member of the team whose match is opened.
constexpr const char *matchTeam = "team_1";

/// Two teams and a goal counter; the goal button scores for the home side.
const char *footballDefinition = R"({
    "vocabulary": {"parties": {"roles": ["home", "away"]}},
    "capabilities": [{"id": "score", "type": "IntegerScoreSlot", "config": {"min_value": 0}}],
    "wiring": [{"on": "GOAL", "apply": "score", "op": "increment"}],
    "ui": {"operator_controls": [
        {"id": "goal", "kind": "emit_action", "emits": "GOAL", "label": {"de": "Tor", "en": "Goal"},
         "fixed_metadata": {"party_id": "p1"}},
        {"id": "goal_away", "kind": "emit_action", "emits": "GOAL",
         "label": {"de": "Tor Gast", "en": "Away goal"}, "fixed_metadata": {"party_id": "p2"}}]}})";

/// Football whose caution names its player.
const char *footballWithCautions = R"({
    "vocabulary": {"parties": {"roles": ["home", "away"]}},
    "ui": {"operator_controls": [
        {"id": "caution", "kind": "emit_action", "emits": "CAUTION",
         "label": {"de": "Verwarnung", "en": "Caution"}, "fixed_metadata": {"party_id": "p1"},
         "input_schema": {"properties": {"player": {"type": "string", "x-input": "athlete-picker"}}}}]}})";

/// Handball: a shot that is a goal counts for the shooter's side and for the shooter.
const char *handballDefinition = R"({
    "vocabulary": {"parties": {"roles": ["home", "away"]}},
    "capabilities": [
        {"id": "score", "type": "IntegerScoreSlot"},
        {"id": "squad", "type": "Roster", "config": {"positions": ["TW", "LA", "RM"], "bench": true,
         "lineups": {"p1": [{"number": "1", "name": "Jonas Berg"}, {"number": "7", "name": "Lia Sommer"},
                            {"number": "9", "name": "Tim Kaiser"}, {"number": "21", "name": "Nils Voss"}],
                     "p2": [{"number": "12", "name": "A. Novak"}, {"number": "4", "name": "P. Horvat"},
                            {"number": "8", "name": "L. Kovac"}]}}}],
    "wiring": [{"on": "SHOT", "apply": "score", "op": "increment",
                "if": {"==": [{"var": "action.metadata.outcome"}, "goal"]}}],
    "metrics": [
        {"id": "goals", "scope": "player", "formula": {"count": {"event": "SHOT", "where": {"and": [
            {"==": [{"var": "metadata.shooter"}, {"var": "subject.id"}]},
            {"==": [{"var": "metadata.outcome"}, "goal"]}]}}}},
        {"id": "shots", "scope": "player", "formula": {"count": {"event": "SHOT",
            "where": {"==": [{"var": "metadata.shooter"}, {"var": "subject.id"}]}}}}],
    "ui": {
        "widgets": [
            {"id": "score", "type": "LargeScorePanel",
             "bindings": {"home_value": "capabilities.score.values.p1",
                          "away_value": "capabilities.score.values.p2"}},
            {"id": "grid", "type": "lineup_grid",
             "bindings": {"roster": "capabilities.squad", "metrics": "metrics"}}],
        "operator_controls": [
            {"id": "timeout", "kind": "emit_action", "emits": "TIMEOUT",
             "label": {"de": "Auszeit", "en": "Time-out"}}]}})";

/// Handball whose match starts with the home side's line-up.
Json handballWithSetup()
{
    // The changes below address entries by position: capabilities[1] is the roster called squad
    // and widgets[1] is the grid bound to it. Reordering handballDefinition would rename the wrong
    // entry, and the parser would not complain.
    auto definition = Json::parse(handballDefinition);
    // The only field is a line-up for p1 that applies to SET_LINEUP, which is why the test that
    // starts this match expects exactly one event of that type.
    definition["setup"] = {
        {"fields", Json::array({{{"key", "lineup"},
                                 {"x-input", "lineup-picker"},
                                 {"applies_to", "SET_LINEUP[party_id=p1]"},
                                 {"x-bench", true},
                                 {"label", {{"de", "Aufstellung"}, {"en", "Lineup"}}}}})}};
    // The set-up finds its positions on the capability called "lineup".
    definition["capabilities"][1]["id"] = "lineup";
    // The grid's binding has to follow the renamed id. Left at capabilities.squad it would point
    // to a capability this definition no longer has.
    definition["ui"]["widgets"][1]["bindings"]["roster"] = "capabilities.lineup";
    return definition;
}

/// Handball whose set-up asks only for the hall.
Json handballWithTextSetup()
{
    // The roster keeps its id squad in this variant, since no line-up field has to find it. The
    // single text field applies to the session and not to an event.
    auto definition = Json::parse(handballDefinition);
    definition["setup"] = {
        {"fields", Json::array({{{"key", "hall"},
                                 {"x-input", "text"},
                                 {"applies_to", "session"},
                                 {"label", {{"de", "Halle"}, {"en", "Hall"}}}}})}};
    return definition;
}

/// The App's real registrations over a database on disk, signed in as a coach of the team, with
/// the sport modes in the definition cache: the cloud is unreachable, so the runner seeds every
/// session from there, as on a device offline at the pitch.
class MatchOperationEndToEndTest : public RegisteredAppTest
{
protected:
    void SetUp() override
    {
        // Qt takes the graphics API only before the first QQuickWindow is constructed, so this
        // comes first. The software renderer lets the windows draw without a GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        ServerAuthSession session;
        session.token = "token_1";
        session.userId = "user_1";
        EntityMembership membership;
        membership.entityId = matchTeam;
        membership.orgId = "org_1";
        membership.roles = {MemberRole::Trainer};
        membership.canTag = true;
        membership.taggingMode = TaggingMode::Full;
        session.entityMemberships.push_back(membership);
        m_auth->setSession(session);
        ServiceReplacements::replace<AuthStateRepository>(m_locator, m_auth);
        ServiceReplacements::replace<OnlineStateRepository>(
            m_locator,
            std::make_shared<FakeOnlineStateRepository>(FakeOnlineStateRepository::offline()));
        ServiceReplacements::replace<EntityVisibilityRepository>(
            m_locator, std::make_shared<FakeEntityVisibilityRepository>());
        // Listening on port 0 makes the system pick a free loopback port. The probe is needed only
        // to learn that number and is closed again, because an open listener would still hold the
        // port when the media server wants it. If the system picks 49731, the registered range is
        // {49731, 1}.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const auto port = probe.serverPort();
        probe.close();
        m_locator.registerSingleton(
            std::make_shared<MediaServerPortRange>(MediaServerPortRange{port, 1}));
        initialise(m_locator);
        // The App registers its box link with the root view; no box is connected here.
        ServiceReplacements::replace<ZavroBoxStateSource>(m_locator,
                                                          std::make_shared<FakeBoxStateSource>());
        // The host registers its external displays (none is plugged in here) and voice channels.
        ServiceReplacements::replace<PresentationService>(
            m_locator, std::make_shared<FakePresentationService>());
        ServiceReplacements::replace<ActiveVoiceSession>(
            m_locator, std::make_shared<FakeActiveVoiceSession>());
        registerVoiceWithoutHost(m_locator, m_channels);
        // The permission context carries the very membership that went into the signed-in session,
        // so both sources agree on the coach's role and tagging rights. A change to the membership
        // above reaches both.
        PermissionContext coach;
        coach.userId = "user_1";
        coach.memberships.push_back(membership);
        ServiceReplacements::replace<PermissionContextSource>(
            m_locator, std::make_shared<FixedPermissionContextSource>(coach));

        // The first argument of each upsert is the sport mode id that a test hands to
        // writeSession(), so a new definition has to be added here before a session can name it.
        // The two definitions built as JSON objects are dumped to text first.
        auto specs = m_locator.get<SportModeSpecCacheDao>();
        ASSERT_TRUE(runTask(specs->upsert("football", footballDefinition)).ok());
        ASSERT_TRUE(runTask(specs->upsert("handball", handballDefinition)).ok());
        ASSERT_TRUE(runTask(specs->upsert("handball_setup", handballWithSetup().dump())).ok());
        ASSERT_TRUE(runTask(specs->upsert("football_cards", footballWithCautions)).ok());
        ASSERT_TRUE(runTask(specs->upsert("handball_texts", handballWithTextSetup().dump())).ok());
    }

    // Teardown goes from the outside in: the window shows the host's gate, and the host works on
    // the locator's services. GoogleTest calls this even when SetUp() stopped at a failed
    // assertion.
    void TearDown() override
    {
        closeTestWindow(m_window);
        m_host.reset();
        // The wait runs the event loop once the workspace is gone, so work it left queued gets a
        // chance to run while the locator and its services still exist.
        QTest::qWait(300);
        // The lookup tolerates a missing media server, which can happen when SetUp() ended before
        // initialise(). A server that is there has to confirm its pause.
        if (auto server = m_locator.getIfRegistered<MediaServer>()) {
            EXPECT_TRUE(runTask(server->pause()).ok());
        }
    }

    /// A game of the team in that sport mode.
    void writeSession(const std::string &sessionId, const char *sportMode)
    {
        // The team id goes in twice, as the document's entity and as its entityId field. The
        // sportModeId decides which cached definition the session is run with.
        DocumentBuilder document(sessionId, "session");
        document.entity(matchTeam)
            .field("title", "Derby")
            .field("entityId", matchTeam)
            .field("sessionType", "game")
            .field("opponentName", "Adler")
            .field("sportModeId", sportMode);
        // A failed assertion in a helper returns from the helper alone, so the tests wrap this
        // call in ASSERT_NO_FATAL_FAILURE to stop as well.
        const auto written =
            runTask(m_locator.get<DocumentRepository>()->upsertDocument(document.build()));
        ASSERT_TRUE(written.ok()) << written.failure().toString();
    }

    /// Opens the session's workspace in live tagging once its manifest offers operator controls.
    SceneContainerPageController *openLiveTagging(const std::string &sessionId)
    {
        auto *page = openWorkspace(sessionId);
        if (!page)
            return nullptr;
        const bool controls = runUntil(
            [&] {
                auto *tagging = page->liveTagging();
                return tagging && tagging->hasOperatorControls();
            },
            10s);
        // Null means the controls did not show up within the time limit. The tests turn it into a
        // failure with ASSERT_NE before they touch the page.
        return controls ? page : nullptr;
    }
    /// Opens the session's workspace and turns live tagging on.
    SceneContainerPageController *openWorkspace(const std::string &sessionId)
    {
        // Each call builds a new workspace, so a page pointer from an earlier call must not be
        // used afterwards. The set-up test takes the new pointer when it opens its session a
        // second time.
        m_host = std::make_unique<RoutedWorkspace>(m_locator);
        const auto ref = SceneContainerRef(SessionContainerRef{matchTeam, sessionId}).toLocation();
        m_host->setLocation(QString::fromStdString(SceneContainerRoute{ref}.location()));
        auto *page = m_host->gate()->page();
        if (!page)
            return nullptr;
        // Live tagging opens on a loaded session page.
        const bool loaded = runUntil(
            [&] {
                // The order of the conditions guards the last one: sessionPage() may still be null
                // while the page loads, and its state is read only after that check.
                return page->status() == SceneContainerPageController::Status::Ready &&
                       page->sessionPage() &&
                       std::holds_alternative<SessionPageLoaded>(page->sessionPage()->state());
            },
            10s);
        if (!loaded)
            return nullptr;
        // The toggle is an event for the bloc, so live tagging is not there at once. The wait
        // below asks for liveTagging() anew on every try and also needs the manifest's operator
        // controls, so a definition without controls would make this method return null.
        page->sessionPage()->add(SessionPageLiveTaggingToggled{true});
        const bool controls = runUntil(
            [&] {
                auto *tagging = page->liveTagging();
                return tagging && tagging->hasOperatorControls();
            },
            10s);
        return controls ? page : nullptr;
    }

    void show(const char *language, bool dark)
    {
        // The old window is closed and a new one created for each language and theme, so each
        // screenshot shows a scene built entirely under those settings. Items found before this
        // call are gone after it.
        closeTestWindow(m_window);
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        m_window = createTestWindow(
            m_engine,
            {"match_operation_end_to_end_view_test", 1280, 760, "SessionContainerGate gate",
             " SessionContainerView { anchors.fill: parent; gate: host.gate }"},
            {{"gate", QVariant::fromValue(m_host->gate())}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        // This gives the new scene time to lay itself out and draw before it is clicked or
        // photographed.
        QTest::qWait(300);
    }
    // The result is null when the window has no item with that key, and one test relies on this to
    // prove that a section is absent. It belongs to the current window, so it must not be kept
    // across show().
    QQuickItem *item(const QString &key) const { return findItem(*m_window, key); }
    void click(const QString &key)
    {
        // An item that exists but is hidden fails here too, with its key in the message, instead
        // of receiving a click that does nothing. The short wait afterwards lets the click's
        // handlers run before the next step.
        auto *target = item(key);
        ASSERT_TRUE(target && target->isVisible()) << key.toStdString();
        clickCentre(*m_window, *target);
        QTest::qWait(60);
    }
    void screenshot(const QString &name)
    {
        EXPECT_TRUE(saveScreenshot(*m_window, name)) << name.toStdString();
    }
    /// The stored manifest of the session.
    Json manifest(const std::string &sessionId)
    {
        // A missing row or manifest gives JSON null, and text that does not parse gives a
        // discarded value because exceptions are switched off in parse(). The polling conditions
        // can therefore compare and dump the result at any moment without an exception from the
        // parser.
        const auto row =
            runTask(m_locator.get<SportSessionEngineStateDao>()->findBySession(sessionId));
        if (!row.ok() || !row.value() || !row.value()->uiManifestJson)
            return nullptr;
        return Json::parse(*row.value()->uiManifestJson, nullptr, false);
    }
    std::vector<std::string> eventTypes(SceneContainerPageController &page)
    {
        // Only events that are session actions are listed, in the order the session holds them. A
        // page that is not in its loaded state gives the same empty list as a session without
        // actions. The session page itself must exist, since it is dereferenced unchecked.
        std::vector<std::string> types;
        if (const auto *loaded = std::get_if<SessionPageLoaded>(&page.sessionPage()->state())) {
            for (const auto &event : loaded->session().events) {
                if (const auto *action = std::get_if<SessionAction>(&event))
                    types.push_back(action->eventType);
            }
        }
        return types;
    }

    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    // The voice session's channels; the locator's services hold them and go first.
    MethodChannelRegistry m_channels;
    // Members are destroyed in reverse order of declaration: window, engine, host, then the
    // locator with its services. The window thus never outlives the engine that built it, and the
    // host goes before the services it was given.
    ServiceLocator m_locator;
    std::unique_ptr<RoutedWorkspace> m_host;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

TEST_F(MatchOperationEndToEndTest, AFootballGoalTapIsWrittenAndProjectedIntoANewManifest)
{
    ASSERT_NO_FATAL_FAILURE(writeSession("session_football01", "football"));
    auto *page = openLiveTagging("session_football01");
    ASSERT_NE(page, nullptr);
    // This definition has operator controls but no widgets, and the page answers with the plain
    // control bar. The handball definition, which has a line-up grid, gives the cockpit instead.
    EXPECT_EQ(page->liveTagging()->eventsView(), EventsView::EventsControlBar);
    EXPECT_EQ(page->liveTagging()->controlBar()->buttons()->count(), 2);
    // The loops end on English in the dark theme, and that last window is the one clicked below,
    // hence the name of the final screenshot.
    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            show(language, dark);
            // The assertions inside show() leave only show(), so the test has to ask for a fatal
            // failure itself before it uses the window.
            ASSERT_FALSE(HasFatalFailure());
            screenshot(QStringLiteral("match_operation_football_%1_%2")
                           .arg(language, dark ? "dark" : "light"));
        }
    }
    // The manifest is read before the tap so that the later wait can demand a real change and not
    // just a matching text.
    const auto before = manifest("session_football01");
    click("sport_engine.operator_control.button.goal");
    ASSERT_TRUE(
        runUntil([&] { return eventTypes(*page) == std::vector<std::string>{"GOAL"}; }, 10s));
    EXPECT_TRUE(runUntil(
        [&] {
            // The goal button carries party p1 and the wiring increments the score on GOAL, so p1
            // goes from 0 to 1. The text search works because dump() writes no blanks and the
            // ordered JSON keeps the stored key order, with p1 first under values.
            const auto now = manifest("session_football01");
            return now != before && now.dump().find(R"("values":{"p1":1)") != std::string::npos;
        },
        10s))
        << manifest("session_football01").dump();
    QTest::qWait(200);
    screenshot("match_operation_football_goal_recorded_en_dark");
}

TEST_F(MatchOperationEndToEndTest, AHandballGoalOnAPlayerCardMakesTheScoreReadOneToNothing)
{
    ASSERT_NO_FATAL_FAILURE(writeSession("session_handball01", "handball"));
    auto *page = openLiveTagging("session_handball01");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->liveTagging()->eventsView(), EventsView::EventsCockpit);
    auto *cockpit = page->liveTagging()->cockpit();
    // The three columns stand for the roster's three positions TW, LA and RM. They must be there
    // before the window opens, because a player card is clicked right afterwards.
    ASSERT_TRUE(runUntil([&] { return cockpit->columns()->rows().size() == 3; }, 10s));
    show("de", false);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(item("sport_engine.handball_cockpit")->isVisible());
    EXPECT_EQ(item("sport_engine.handball_cockpit.score")->property("text"), "0:0");
    screenshot("match_operation_handball_de");

    // Two taps make one event: the card picks Lia Sommer, number 7, and the outcome completes the
    // shot. The recorded SHOT has the outcome goal, so the wiring's condition holds and the home
    // score goes from 0 to 1.
    click("sport_engine.handball_cockpit.player_card.7");
    click("sport_engine.handball_cockpit.shot_outcome.goal");
    EXPECT_TRUE(runUntil(
        [&] { return item("sport_engine.handball_cockpit.score")->property("text") == "1:0"; },
        10s));
    EXPECT_EQ(eventTypes(*page), std::vector<std::string>{"SHOT"});
    EXPECT_TRUE(runUntil(
        [&] {
            // Number 7 is second in the home line-up and so stands in columns[1]. One goal from
            // one shot reads as 1 (100.0%). The rows are fetched anew on each try, and their
            // number is checked before the index is used.
            const auto columns = cockpit->columns()->rows();
            return columns.size() == 3 &&
                   columns[1].toMap()["home"].toMap()["stat"] == "1 (100.0%)";
        },
        10s));
    QTest::qWait(200);
    screenshot("match_operation_handball_goal_de");
    show("en", false);
    screenshot("match_operation_handball_goal_en");
}

TEST_F(MatchOperationEndToEndTest, AScheduledMatchOpensOnItsSetUpAndStartingItHandsOverToTheCockpit)
{
    ASSERT_NO_FATAL_FAILURE(writeSession("session_handball02", "handball_setup"));
    // openWorkspace() returns only once operator controls exist. The definition's time-out control
    // meets that condition although the match has not started and the set-up is what the page
    // shows.
    auto *page = openWorkspace("session_handball02");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(runUntil([&] { return page->matchSetup() != nullptr; }, 10s));
    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            show(language, dark);
            ASSERT_FALSE(HasFatalFailure());
            screenshot(QStringLiteral("match_operation_setup_%1_%2")
                           .arg(language, dark ? "dark" : "light"));
        }
    }
    // The window left over from the loops is the English dark one, and the start button is pressed
    // in it with the line-up as the set-up offers it, without any choice made by the test.
    EXPECT_TRUE(item("match_setup.screen")->isVisible());
    click("match_setup.start_button");
    // Live tagging at once, while the engine still calls the match scheduled.
    ASSERT_TRUE(runUntil([&] { return page->matchSetup() == nullptr; }, 10s));
    // The start records the line-up and nothing else. Comparing the whole list would also catch a
    // second event or a separate start event.
    EXPECT_TRUE(
        runUntil([&] { return eventTypes(*page) == std::vector<std::string>{"SET_LINEUP"}; }, 10s));
    ASSERT_TRUE(runUntil(
        [&] {
            // The cockpit's item may not exist yet while the view changes over from the set-up, so
            // the lookup is repeated and checked for null before its visibility is read.
            auto *cockpit = item("sport_engine.handball_cockpit");
            return cockpit && cockpit->isVisible();
        },
        10s));
    screenshot("match_operation_setup_started_en_dark");

    // Leaving live tagging and coming back on the same page keeps the started match.
    page->sessionPage()->add(SessionPageLiveTaggingToggled{false});
    // Waiting for live tagging to vanish first is what gives the next wait its meaning. Otherwise
    // it could be satisfied by the old object before the first toggle had been handled.
    ASSERT_TRUE(runUntil([&] { return page->liveTagging() == nullptr; }, 10s));
    page->sessionPage()->add(SessionPageLiveTaggingToggled{true});
    ASSERT_TRUE(runUntil([&] { return page->liveTagging() != nullptr; }, 10s));
    // A set-up that came back would need a moment to appear, so the check for its absence is made
    // after a short run of the event loop.
    QTest::qWait(100);
    EXPECT_EQ(page->matchSetup(), nullptr);

    // The page opened again knows nothing of this start: while the engine still calls the match
    // scheduled, the set-up shows again, the recorded line-up notwithstanding.
    closeTestWindow(m_window);
    // The empty location leaves the session before openWorkspace() puts a new host in place of
    // this one. The window was closed first because it still showed the old gate.
    m_host->setLocation(QString());
    page = openWorkspace("session_handball02");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(runUntil([&] { return page->matchSetup() != nullptr; }, 10s));
}

TEST_F(MatchOperationEndToEndTest, ASetUpOfTextsAloneStillOpensBeforeTheMatch)
{
    ASSERT_NO_FATAL_FAILURE(writeSession("session_handball03", "handball_texts"));
    auto *page = openWorkspace("session_handball03");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(runUntil([&] { return page->matchSetup() != nullptr; }, 10s));
    // The set-up exists although it has no line-up part, so callers have to ask hasLineup() and
    // cannot conclude it from matchSetup() being there.
    EXPECT_FALSE(page->matchSetup()->hasLineup());
    for (const char *language : {"de", "en"}) {
        show(language, false);
        ASSERT_FALSE(HasFatalFailure());
        screenshot(QStringLiteral("match_operation_setup_texts_%1").arg(language));
    }
    // The item's key ends in the field's key from the definition, here hall. The pointer is
    // asserted first because the next line dereferences it.
    ASSERT_NE(item("match_setup.text.hall"), nullptr);
    EXPECT_TRUE(item("match_setup.text.hall")->isVisible());
    EXPECT_EQ(item("match_setup.slot.p1:0"), nullptr) << "no line-up section";
    // Without a line-up there is nothing a start could record: the set-up stays.
    click("match_setup.start_button");
    // There is no change to wait for when nothing should happen, so a fixed time passes before the
    // set-up and the empty event list are checked.
    QTest::qWait(300);
    EXPECT_NE(page->matchSetup(), nullptr);
    EXPECT_TRUE(eventTypes(*page).empty());
}

TEST_F(MatchOperationEndToEndTest, ASessionActionCardNamesItsEventAndPlayerFromTheSportDefinition)
{
    ASSERT_NO_FATAL_FAILURE(writeSession("session_cards0001", "football_cards"));
    auto create = m_locator.get<CreateSessionActionUseCase>();
    // The start lies ten minutes back, so the line-up is stamped ten minutes ago and the caution
    // five minutes ago. Both are in the past, and the line-up comes before the event that refers
    // to it.
    const auto start = std::chrono::system_clock::now() - std::chrono::minutes(10);
    CreateSessionActionRequest lineup;
    lineup.sessionId = "session_cards0001";
    lineup.eventType = "SET_LINEUP";
    lineup.ownerId = "user_1";
    lineup.timestamp = start;
    lineup.metadata = Json{
        {"party_id", "p1"},
        {"players",
         Json::array({{{"name", "Lia Sommer"}, {"number", "7"}, {"roster_slot_id", "slot_7"}}})}};
    ASSERT_TRUE(runTask(create->call(lineup)).ok());
    // Copying the line-up request keeps the session and the owner. Type, time and metadata are the
    // parts that have to differ.
    CreateSessionActionRequest caution = lineup;
    caution.eventType = "CAUTION";
    caution.timestamp = start + std::chrono::minutes(5);
    // The caution stores only slot_7. The name and number expected on the card, #7 Lia Sommer, are
    // in the line-up recorded above, where roster_slot_id has the same value.
    caution.metadata = Json{{"party_id", "p1"}, {"player", "slot_7"}};
    ASSERT_TRUE(runTask(create->call(caution)).ok());

    // The workspace is opened by hand here because openWorkspace() would also turn live tagging
    // on, and this test looks at the scene menu of the session page.
    m_host = std::make_unique<RoutedWorkspace>(m_locator);
    const auto ref =
        SceneContainerRef(SessionContainerRef{matchTeam, "session_cards0001"}).toLocation();
    m_host->setLocation(QString::fromStdString(SceneContainerRoute{ref}.location()));
    auto *page = m_host->gate()->page();
    ASSERT_NE(page, nullptr);
    SceneMenuController *menu = nullptr;
    ASSERT_TRUE(runUntil(
        [&] {
            // The container menu can be null at first. The pointer found by the last try is kept
            // in menu and used for the rest of the test, across both windows.
            menu = page->containerMenu() ? page->containerMenu()->sceneMenu() : nullptr;
            return menu && menu->loaded();
        },
        10s));
    // The row is looked up anew on each call because its label changes with the language. Without
    // a match a default row with an empty label comes back, so a wait goes on or an expectation
    // fails instead of reading an absent row.
    const auto cautionRow = [&]() -> SceneMenuRow {
        for (const auto &value : menu->rows()->rows()) {
            const auto row = value.value<SceneMenuRow>();
            if (row.kind == SceneMenuRowKind::Action && row.label.contains("Lia"))
                return row;
        }
        return {};
    };
    for (const char *language : {"de", "en"}) {
        SCOPED_TRACE(language);
        show(language, false);
        ASSERT_FALSE(HasFatalFailure());
        // The language is a plain character pointer, so it is wrapped in a string_view to compare
        // the text and not the address. In German the whole label reads Verwarnung · #7 Lia
        // Sommer.
        const QString expected = std::string_view(language) == "de" ? "Verwarnung" : "Caution";
        ASSERT_TRUE(runUntil(
            [&] {
                const auto row = cautionRow();
                return row.label.startsWith(expected) &&
                       row.label.endsWith(QStringLiteral(" · #7 Lia Sommer"));
            },
            10s))
            << cautionRow().label.toStdString();
        EXPECT_TRUE(cautionRow().athleteButton);
        EXPECT_TRUE(cautionRow().athleteAssigned);
        const auto entries = page->containerMenu()->entries();
        const auto scenes = std::find_if(entries.begin(), entries.end(),
                                         [](const auto &entry) { return entry.id == "scene"; });
        ASSERT_NE(scenes, entries.end());
        // The second pass shows the same page in a new window, where the menu may already be open.
        // The menu entry is clicked only when the panel is not on show.
        auto *panel = item(QStringLiteral("scene_container.menu.scene_menu"));
        if (!panel || !panel->isVisible())
            click(QString::fromStdString(scenes->key));
        const auto id = cautionRow().id;
        ASSERT_TRUE(runUntil(
            [&] {
                // The card is an item of its own in the QML scene and can appear later than the
                // row in the model, so it is awaited before the event is selected.
                auto *card = item(QStringLiteral("session.scenes.action_card.") + id);
                return card && card->isVisible();
            },
            5s));
        menu->selectEvent(id);
        QTest::qWait(300);
        screenshot(QStringLiteral("scene_menu_session_action_athlete_%1").arg(language));
    }
    // The athlete button opens the picker of the action's player.
    menu->assignAthlete(cautionRow().id);
    EXPECT_TRUE(runUntil([&] { return menu->athletePicker()->isOpen(); }, 5s));
    QTest::qWait(300);
    screenshot(QStringLiteral("scene_menu_session_action_picker_en"));
    // The picker is closed first, then the window, then the session is left, so no open choice is
    // still waiting when the page goes.
    menu->athletePicker()->closeCurrent();
    closeTestWindow(m_window);
    m_host->setLocation(QString());
}

} // namespace
