/*
 * Runs the App with a real window, media server and document store to check what happens when it
 * is left or quit. The fixture replaces the account, network, visibility and sleep services,
 * stores a team and a session, and starts the app until the media server answers. One test leaves
 * and comes back in three ways; the other quits and reopens the stored data through a second
 * locator. Because the work is asynchronous, most checks poll with runUntil and a time limit.
 */
#include "tests/app/app/started_app_test.h"

#include "app/app/app.h"
#include "app/app/desktop_lifecycle.h"
#include "app/app/splash_gate.h"
#include "app/routing/app_router_controller.h"
#include "app/shared/channels/method_channel.h"
#include "core/locator/service_locator.h"
#include "data/services/media_server/media_server_impl.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/inbox/share_inbox_refresh_loop.h"
#include "domain/features/media/media_server.h"
#include "domain/features/sessions/services/pending_session_deletions.h"
#include "tests/domain/crdt/document_builder.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_entity_visibility_repository.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/fakes/fake_system_sleep_source.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/service_replacements.h"
#include "video_player/lifecycle/qt_app_lifecycle.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QHostAddress>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>
#include <set>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

constexpr const char *team = "team_1";
constexpr const char *derby = "session_aaaaaaaaaaaa";

/// The App over its real registrations, signed in as the coach of a team with one session, in an
/// offscreen window; the system's sleep is a fake, the windows and the quit request are real.
class AppLifecycleEndToEndTest : public StartedAppTest
{
protected:
    void SetUp() override
    {
        // Has to be set before the first Qt Quick window is created. The software renderer draws
        // without a graphics card.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        ServerAuthSession session;
        session.token = "token_1";
        session.userId = "user_1";
        EntityMembership membership;
        membership.entityId = team;
        membership.orgId = "org_1";
        membership.roles = {MemberRole::Trainer};
        session.entityMemberships.push_back(membership);
        m_auth->setSession(session);
        // The replacements are in the locator before initialise and startApp run, so what those
        // two set up can find the fakes instead of the real services.
        ServiceReplacements::replace<AuthStateRepository>(m_locator, m_auth);
        ServiceReplacements::replace<OnlineStateRepository>(
            m_locator,
            std::make_shared<FakeOnlineStateRepository>(FakeOnlineStateRepository::offline()));
        ServiceReplacements::replace<EntityVisibilityRepository>(
            m_locator,
            std::make_shared<FakeEntityVisibilityRepository>(std::set<std::string>{team}));
        ServiceReplacements::replace<SystemSleepSource>(m_locator, m_sleep);
        // Listening on port 0 lets the system choose a free port. The probe is closed again so
        // that the media server can take that port, and serving() knows where to connect.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        m_port = probe.serverPort();
        probe.close();
        m_locator.registerSingleton(
            std::make_shared<MediaServerPortRange>(MediaServerPortRange{m_port, 1}));
        initialise(m_locator);

        // The documents are written after initialise, which provides the repository, and before
        // startApp, so the app finds the team and its session when it opens.
        auto documents = m_locator.get<DocumentRepository>();
        DocumentBuilder entity(team, "entity");
        entity.entity(team).field("name", "Lions").field("sportSlug", "handball");
        ASSERT_TRUE(runTask(documents->upsertDocument(entity.build())).ok());
        DocumentBuilder game(derby, "session");
        // The game began two hours (7200 s) ago. The time is relative to now, so the session stays
        // in the recent past whenever the test runs.
        game.entity(team)
            .field("title", "Derby")
            .field("entityId", team)
            .field("homeEntityId", team)
            .field("sessionType", "game")
            .field(
                "scheduledStart",
                QDateTime::currentDateTimeUtc().addSecs(-7200).toString(Qt::ISODate).toStdString());
        ASSERT_TRUE(runTask(documents->upsertDocument(game.build())).ok());

        // A failed ASSERT inside startApp leaves only that function; this wrapper makes SetUp stop
        // as well.
        ASSERT_NO_FATAL_FAILURE(
            startApp(QStringLiteral("app_lifecycle_end_to_end_test"), 900, 600));
        // Waits out the splash and the server's start, so that a test begins with a fully running
        // app.
        ASSERT_TRUE(runUntil([&] { return m_app->splash()->overlayGone(); }, 30s));
        ASSERT_TRUE(runUntil([&] { return serving(); }, 10s)) << "the media server runs";
    }

    /// Whether the media server answers on its port.
    bool serving() const
    {
        // Uses a new socket for each question and blocks for at most half a second. An accepted
        // connection is enough; no request is sent.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        return socket.waitForConnected(500);
    }
    bool inboxInForeground()
    {
        // A loop that is not registered counts as not in the foreground, so the wait for true also
        // waits for it to exist.
        const auto inbox = m_locator.getIfRegistered<ShareInboxRefreshLoop>();
        return inbox && inbox->isForeground();
    }
    std::set<std::string> pendingDeletions()
    {
        // Takes a snapshot: it relies on listen delivering the current set at once. The
        // subscription is cancelled before returning because its callback writes to the local ids.
        std::set<std::string> ids;
        auto subscription = m_locator.get<PendingSessionDeletions>()->watchPending().listen(
            [&](const std::set<std::string> &current) { ids = current; });
        subscription.cancel();
        return ids;
    }
    // Static and given a locator, so that it can also ask the one built after the restart. A
    // document that is missing or cannot be read gives false, so true means that it is there and
    // marked as deleted.
    static bool isDeleted(ServiceLocator &locator, const char *sessionId)
    {
        const auto document =
            runTask(locator.get<DocumentRepository>()->getDocument(sessionId), 10s);
        return document.ok() && document.value() &&
               locator.get<CrdtMaterializer>()->isDeleted(*document.value());
    }

    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    std::shared_ptr<FakeSystemSleepSource> m_sleep = std::make_shared<FakeSystemSleepSource>();
    quint16 m_port = 0;
};

} // namespace

// The three ways of leaving must have the same effects, so they share one body. Each round
// schedules the same session again; from the second round on it is already deleted, but it still
// shows up as pending and must be committed again.
TEST_F(AppLifecycleEndToEndTest, HidingTheWindowOrSleepingPausesAndCommitsTheDeletionsAndBothResume)
{
    struct Case
    {
        const char *name;
        std::function<void()> leave;
        std::function<void()> come_back;
    };
    const Case cases[] = {
        {"minimised", [&] { m_window->showMinimized(); }, [&] { m_window->showNormal(); }},
        {"hidden", [&] { m_window->hide(); }, [&] { m_window->show(); }},
        {"system asleep", [&] { m_sleep->goToSleep(); }, [&] { m_sleep->wakeUp(); }},
    };
    // What the video players hear of it: they rest exactly while the media server does.
    std::vector<AppLifecycleEvent> players;
    // The callback refers to the local list, which is why the subscription is cancelled at the end
    // of the test.
    auto listening = m_locator.get<QtAppLifecycle>()->events().listen(
        [&](AppLifecycleEvent event) { players.push_back(event); });
    using enum AppLifecycleEvent;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from a running app, so the checks after leaving see a real change and
        // not a leftover of the previous round.
        ASSERT_TRUE(runUntil([&] { return inboxInForeground() && serving(); }, 10s));
        players.clear();
        // The deletion's countdown (10 s) is far from over: only the pause commits it now.
        m_locator.get<PendingSessionDeletions>()->schedule(team, derby);
        ASSERT_EQ(pendingDeletions(), std::set<std::string>{derby});
        c.leave();
        EXPECT_TRUE(runUntil([&] { return !serving(); }, 5s)) << "the media server pauses";
        // Exactly one event: a second hidden, or a resumed in between, would fail here.
        EXPECT_EQ(players, std::vector{hidden});
        EXPECT_TRUE(runUntil([&] { return !inboxInForeground(); }, 5s));
        EXPECT_TRUE(runUntil([&] { return pendingDeletions().empty(); }, 5s));
        c.come_back();
        EXPECT_TRUE(runUntil([&] { return serving(); }, 5s)) << "the media server resumes";
        // Waits for the count first and compares the order afterwards, as shown and resumed may
        // arrive after the server already answers.
        EXPECT_TRUE(runUntil([&] { return players.size() == 3; }, 5s));
        EXPECT_EQ(players, (std::vector{hidden, shown, resumed}));
        EXPECT_TRUE(runUntil([&] { return inboxInForeground(); }, 5s));
    }
    listening.cancel();
    // An empty pending set could also come from a cancelled deletion; the stored document proves
    // that it was carried out.
    EXPECT_TRUE(isDeleted(m_locator, derby));
}

// Quits while the countdown of the deletion is still running, so it must be written on the way out
// or it would be lost.
TEST_F(AppLifecycleEndToEndTest, ASessionDeletedJustBeforeQuittingIsGoneAfterARestart)
{
    m_locator.get<PendingSessionDeletions>()->schedule(team, derby);
    // What the last window's closing posts: the quit waits for the tombstone.
    QEvent quit(QEvent::Quit);
    // sendEvent delivers at once and does not take ownership, so the event may live on the stack.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    // The deletion is written asynchronously, so the event loop has to keep running before the app
    // is closed.
    ASSERT_TRUE(runUntil([&] { return pendingDeletions().empty(); }, 5s));
    closeApp();
    // Lets go of the first set of services before a second one is built, as after a real restart.
    // What the new locator reports can then come only from stored data.
    m_locator.reset();

    ServiceLocator restarted;
    initialise(restarted);
    EXPECT_TRUE(isDeleted(restarted, derby));
}
