/*
 * Starts the real App over a seeded database and checks the team page through its rendered window,
 * by item names, router location, screenshots and pixel colours. SetUp swaps in fakes for sign-in,
 * connectivity and visibility, initialises the locator and then writes a team and three sessions
 * through the real document repository. Each test calls start() itself and waits with runUntil for
 * the page to settle, since startup, routing and dialogs finish asynchronously. The derby is live
 * and undecided, so its download question has to be answered before a test can work with the page
 * beneath it.
 */
#include "tests/app/app/started_app_test.h"

#include "app/app/app.h"
#include "app/app/splash_gate.h"
#include "app/routing/app_router_controller.h"
#include "app/shared/channels/method_channel.h"
#include "app/shared/l10n/app_translator.h"
#include "core/locator/service_locator.h"
#include "data/services/media_server/media_server_impl.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/media/media_server.h"
#include "domain/features/sync/watch_engine_sync_progress_use_case.h"
#include "tests/domain/crdt/document_builder.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_entity_visibility_repository.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/fakes/fake_sync_manager.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/service_replacements.h"
#include "tests/support/test_artifacts.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTcpServer>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// The same id is used for the membership, the visible set and the seeded documents; if they
// differed, the signed-in coach would not belong to the seeded team.
constexpr const char *e2eTeam = "team_1";

/// The App as `make run` starts it, over a temporary database seeded with a team and its
/// sessions, signed in as the team's coach; the root view in an offscreen window.
class EntityPageEndToEndTest : public StartedAppTest, protected KeyedWindowSteps
{
protected:
    // Hands out a plain pointer; m_window keeps ownership.
    QQuickWindow *window() const override { return m_window.get(); }
    void SetUp() override
    {
        // Qt wants the graphics API chosen before the first window sets up its scene graph. The
        // software renderer draws without a GPU, so screenshots and pixel checks work on a machine
        // that has none.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        ServerAuthSession session;
        session.token = "token_1";
        session.userId = "user_1";
        EntityMembership membership;
        membership.entityId = e2eTeam;
        membership.orgId = "org_1";
        membership.roles = {MemberRole::Trainer};
        session.entityMemberships.push_back(membership);
        m_auth->setSession(session);
        // The replacements come before initialise(), so that the services it sets up find the
        // fakes.
        ServiceReplacements::replace<AuthStateRepository>(m_locator, m_auth);
        // Reported as offline, so the page has to fill itself from the seeded database.
        ServiceReplacements::replace<OnlineStateRepository>(
            m_locator,
            std::make_shared<FakeOnlineStateRepository>(FakeOnlineStateRepository::offline()));
        ServiceReplacements::replace<EntityVisibilityRepository>(
            m_locator,
            std::make_shared<FakeEntityVisibilityRepository>(std::set<std::string>{e2eTeam}));
        // Listening on port 0 lets the system pick a free port. The probe reads the number and
        // closes again, because the media server cannot bind the port while it is held here. This
        // keeps runs on one machine from competing for a fixed port.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const auto port = probe.serverPort();
        probe.close();
        m_locator.registerSingleton(
            std::make_shared<MediaServerPortRange>(MediaServerPortRange{port, 1}));
        initialise(m_locator);

        // Available only after initialise(), and writing through it stores the documents the way
        // the App itself reads them.
        auto documents = m_locator.get<DocumentRepository>();
        DocumentBuilder entity(e2eTeam, "entity");
        entity.entity(e2eTeam).field("name", "Lions").field("sportSlug", "handball");
        ASSERT_TRUE(runTask(documents->upsertDocument(entity.build())).ok());
        // The App runs on the system clock here, so the starts are computed from the present
        // moment rather than fixed.
        const auto now = QDateTime::currentDateTimeUtc();
        const struct
        {
            const char *id;
            const char *title;
            const char *type;
            // Turned into seconds before now: 2 gives -7200, a match still live, while 26 gives
            // -93600, beyond the 86400 seconds of a day.
            qint64 hoursAgo;
        } sessions[] = {{"session_aaaaaaaaaaaa", "Derby", "game", 2},
                        {"session_bbbbbbbbbbbb", "Cup final", "game", 26},
                        {"session_cccccccccccc", "Tuesday", "training", 5}};
        for (const auto &s : sessions) {
            DocumentBuilder document(s.id, "session");
            document.entity(e2eTeam)
                .field("title", s.title)
                .field("entityId", e2eTeam)
                .field("homeEntityId", e2eTeam)
                .field("sessionType", s.type)
                .field("scheduledStart",
                       now.addSecs(-3600 * s.hoursAgo).toString(Qt::ISODate).toStdString());
            const auto written = runTask(documents->upsertDocument(document.build()));
            // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
            // half-seeded database.
            ASSERT_TRUE(written.ok()) << written.failure().toString();
        }
    }

    // Kept out of SetUp so that each test decides when the App starts. A fatal assertion in a
    // helper only leaves that helper, which is why callers wrap this in ASSERT_NO_FATAL_FAILURE.
    void start() { startApp(QStringLiteral("entity_page_end_to_end_view_test"), 1000, 680); }

    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
};

/// The same App, its first sync's progress read from an engine the test steers through the
/// App's own progress use case.
class EntityPageSyncProgressTest : public EntityPageEndToEndTest
{
protected:
    void SetUp() override
    {
        // Done before the base SetUp because that one calls initialise(); afterwards the App would
        // already have been set up with its usual progress source.
        ServiceReplacements::replace<WatchSyncProgressUseCase>(
            m_locator, std::make_shared<WatchEngineSyncProgressUseCase>(m_syncEngine));
        EntityPageEndToEndTest::SetUp();
    }

    // Created with the fixture, so it exists before SetUp hands it to the use case, and the test
    // keeps this reference to publish states later.
    std::shared_ptr<FakeSyncManager> m_syncEngine = std::make_shared<FakeSyncManager>();
};

} // namespace

TEST_F(EntityPageEndToEndTest, HomeForwardsToTheTeamPageWhoseGridOpensASessionsWorkspace)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // The test never navigates here itself: the App has to forward from home to the signed-in
    // coach's team on its own.
    const QString teamLocation = QStringLiteral("/home/entities/%1").arg(e2eTeam);
    ASSERT_TRUE(runUntil([&] { return m_app->router()->location() == teamLocation; }, 30s))
        << m_app->router()->location().toStdString();
    // Until the overlay has gone it lies over the page and would spoil clicks and screenshots.
    ASSERT_TRUE(runUntil([&] { return m_app->splash()->overlayGone(); }, 30s));
    ASSERT_TRUE(runUntil([&] { return shows(QStringLiteral("EntityPage(team_1)")); }, 10s));
    ASSERT_TRUE(runUntil(
        [&] { return shows(QStringLiteral("entity.grid.session_card.session_aaaaaaaaaaaa")); },
        10s));
    EXPECT_TRUE(shows(QStringLiteral("entity.grid.session_card.session_cccccccccccc")));
    // Without media and started more than a day ago, the cup final waits behind the filter.
    EXPECT_FALSE(shows(QStringLiteral("entity.grid.session_card.session_bbbbbbbbbbbb")));
    EXPECT_TRUE(shows(QStringLiteral("entity.grid.add_session_card")));
    EXPECT_FALSE(shows(QStringLiteral("routing.placeholder_page")));
    for (const char *language : {"de", "en"}) {
        ASSERT_TRUE(AppTranslator::of(*m_engine).setLanguage(language).ok());
        // Gives the window time to redraw its texts in the new language before the picture is
        // taken.
        QTest::qWait(300);
        EXPECT_TRUE(
            saveScreenshot(*m_window, QStringLiteral("entity_page_end_to_end_%1").arg(language)));
    }

    // The derby is live and its download was never decided: the page asks once.
    ASSERT_TRUE(runUntil(
        [&] { return shows(QStringLiteral("entity.live_download_dialog.no_button")); }, 10s));
    auto *no = item(QStringLiteral("entity.live_download_dialog.no_button"));
    clickCentre(*m_window, *no);
    ASSERT_TRUE(runUntil(
        [&] { return !shows(QStringLiteral("entity.live_download_dialog.no_button")); }, 10s));
    // The button is gone, but the closing dialog gets a moment more so that it does not catch the
    // click meant for the card.
    QTest::qWait(300);

    auto *card = item(QStringLiteral("entity.grid.session_card.session_aaaaaaaaaaaa"));
    ASSERT_TRUE(card);
    clickCentre(*m_window, *card);
    EXPECT_TRUE(runUntil(
        [&] {
            // The workspace id is session:team_1:session_aaaaaaaaaaaa. Its colons appear as %3A
            // because the id is encoded to form a single path segment.
            return m_app->router()->location() ==
                   "/home/scene-container/session%3Ateam_1%3Asession_aaaaaaaaaaaa";
        },
        10s))
        << m_app->router()->location().toStdString();
    QTest::qWait(500);
    EXPECT_TRUE(saveScreenshot(*m_window, QStringLiteral("entity_page_end_to_end_workspace")));
}

TEST_F(EntityPageSyncProgressTest, TheTeamPagesHeaderShowsTheFirstSyncsProgressAndThenNone)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(runUntil([&] { return shows(QStringLiteral("EntityPage(team_1)")); }, 30s))
        << m_app->router()->location().toStdString();
    ASSERT_TRUE(runUntil([&] { return m_app->splash()->overlayGone(); }, 30s));
    const QString ring = QStringLiteral("shared.entity_selector.loading");
    // Checked before any progress is published, so the ring seen later can only come from the
    // state the test adds.
    EXPECT_FALSE(shows(ring)) << "no sync runs yet";

    SyncState syncing;
    syncing.initialSyncRunning = true;
    // The ring shows 30 of 100, which is 0.3; the 120 does not enter into the value.
    syncing.bootstrapProgress =
        SyncBootstrapProgress{"org_1", SyncBootstrapPhase::Applying, 120, 30, 100};
    m_syncEngine->state.add(syncing);
    ASSERT_TRUE(runUntil([&] { return shows(ring); }, 5s));
    EXPECT_DOUBLE_EQ(item(ring)->property("value").toDouble(), 0.3);
    EXPECT_TRUE(saveScreenshot(*m_window, QStringLiteral("entity_page_first_sync")));

    // A default state has neither a running first sync nor any progress, which is how the end of
    // the sync reaches the header.
    m_syncEngine->state.add(SyncState{});
    EXPECT_TRUE(runUntil([&] { return !shows(ring); }, 5s)) << "the ring goes with the sync";
}

TEST_F(EntityPageEndToEndTest, ACardOutsideTheRelevanceWindowShowsItsPictureInGrey)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(runUntil([&] { return m_app->splash()->overlayGone(); }, 30s));
    const QString derby = QStringLiteral("entity.grid.session_card.session_aaaaaaaaaaaa");
    const QString cupFinal = QStringLiteral("entity.grid.session_card.session_bbbbbbbbbbbb");
    ASSERT_TRUE(runUntil([&] { return shows(derby); }, 30s));
    ASSERT_TRUE(runUntil(
        [&] { return shows(QStringLiteral("entity.live_download_dialog.no_button")); }, 10s));
    // The open question would keep the clicks below from reaching the toolbar.
    click(QStringLiteral("entity.live_download_dialog.no_button"));
    ASSERT_TRUE(runUntil(
        [&] { return !shows(QStringLiteral("entity.live_download_dialog.no_button")); }, 10s));
    click(QStringLiteral("entity.toolbar.filter_button"));
    ASSERT_TRUE(runUntil(
        [&] { return shows(QStringLiteral("entity.filter_sheet.show_irrelevant_tile")); }, 10s));
    // Lets the sheet finish opening, so that the tile is at its final place when it is clicked.
    QTest::qWait(300);
    click(QStringLiteral("entity.filter_sheet.show_irrelevant_tile"));
    // The cup final is awaited only after this click, which applies the choice made in the sheet.
    click(QStringLiteral("entity.filter_sheet.apply_button"));
    ASSERT_TRUE(runUntil([&] { return shows(cupFinal); }, 10s));
    for (const char *language : {"de", "en"}) {
        ASSERT_TRUE(AppTranslator::of(*m_engine).setLanguage(language).ok());
        QTest::qWait(400);
        // Neither session has a picture of its own: both show the handball court, the cup
        // final, without media and started more than a day ago, in grey.
        auto *grey = findInItems(item(cupFinal), "entity.session_card.grey_picture");
        auto *coloured = findInItems(item(derby), "entity.session_card.default_picture");
        ASSERT_TRUE(grey && coloured);
        EXPECT_TRUE(grey->isVisible());
        // One image serves both counts, so the two cards are compared within the same frame.
        const QImage shot = m_window->grabWindow();
        // The derby is the control: colour found there shows that the picture was really drawn, so
        // a count of zero on the cup final means grey and not an empty image.
        EXPECT_GT(colouredPixelCount(shot, *coloured), 0);
        EXPECT_EQ(colouredPixelCount(shot, *grey), 0);
        EXPECT_TRUE(saveScreenshot(
            *m_window, QStringLiteral("entity_page_end_to_end_irrelevant_%1").arg(language)));
    }
}
