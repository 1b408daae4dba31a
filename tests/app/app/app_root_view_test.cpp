/*
 * Runs the App's root view in a 900 by 600 window and checks what a user sees and sets off there:
 * routes, notices, dialogs, links, settings pages, language and theme. The fixture puts fakes into
 * the service locator, starts the App on the QML engine and creates the window last, because the
 * root view finds its App through the engine. Tests push state in through the fakes or the App's
 * own methods, find items by key and read their properties. Timers run on one manual clock that a
 * test advances, while transitions and tasks need the real event loop and are awaited with
 * runUntil or a short wait. Page tests call becomeReady first, as the splash overlay covers the
 * pages until then.
 */
#include "tests/app/di/registered_app_test.h"

#include "app/app/app.h"

#include "app/app/app_bloc.h"
#include "app/app/splash_gate.h"
#include "app/features/box_auth/box_admin_auth_controller.h"
#include "app/features/settings/about_page_model.h"
#include "app/routing/app_router_controller.h"
#include "app/shared/channels/method_channel.h"
#include "app/shared/channels/window_channel.h"
#include "app/shared/failures/app_message_dialogs.h"
#include "app/shared/failures/failure_presentation.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/notices_registration.h"
#include "app/shared/notices/root_view_localizations.h"
#include "app/shared/theme/app_theme.h"
#include "app/shared/theme/theme.h"
#include "core/config/app_config.h"
#include "core/config/app_globals.h"
#include "core/locator/service_locator.h"
#include "core/platform/in_memory_key_value_store.h"
#include "data/services/media_server/media_server_impl.h"
#include "data/services/zavro_db/db_failure.h"
#include "domain/features/app_update/app_update_watcher.h"
#include "domain/features/box/box_use_cases.h"
#include "domain/features/entities/watch_listed_sessions_use_case.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/notifications/session_event_notifications.h"
#include "tests/app/app/app_fakes.h"
#include "tests/app/app/auth_fakes.h"
#include "tests/fakes/fake_app_link_source.h"
#include "tests/fakes/fake_app_update_service.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/fakes/fake_session_repository.h"
#include "tests/fakes/fake_storage_budget_repository.h"
#include "tests/fakes/fake_system_sleep_source.h"
#include "tests/support/qml_error_guard.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/service_replacements.h"
#include "tests/support/test_artifacts.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <SQLiteCpp/Database.h>

#include <QDir>
#include <QGuiApplication>
#include <QHostAddress>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// The root view in a window of its own, over the App's real registration with the services the
// tests steer replaced by fakes.
class AppRootViewTest : public RegisteredAppTest
{
protected:
    // The order of the steps matters. Replacements come before initialise and App::run, so that
    // what these take from the locator is already the fake. The window comes after App::run, since
    // the root view reports a fault when it loads without an App on its engine.
    void SetUp() override
    {
        // Qt takes the graphics API only before the first window sets up its scene graph. The
        // software renderer needs no GPU, so the screenshots work on a machine without one.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        ServiceReplacements::replace<AuthStateRepository>(m_locator, m_auth);
        ServiceReplacements::replace<ExpectedBoxDisconnectNotifier>(
            m_locator, std::make_shared<FakeExpectedDisconnect>());
        ServiceReplacements::replace<MediaServer>(m_locator, std::make_shared<FakeMediaServer>());
        // The notices run on the test's clock.
        ServiceReplacements::replace<AppNoticeCenter>(m_locator,
                                                      std::make_shared<AppNoticeCenter>(m_timers));
        // So do the prompts that links open.
        ServiceReplacements::replaceLazy<AppMessageDialogs>(m_locator, [this] {
            // Built on first use, so the localizations are looked up in the locator then and not
            // while the fakes are still being put in. Sharing m_timers lets a test step through
            // outsidePromptDelay by hand.
            return std::make_shared<AppMessageDialogs>(m_locator.get<RootViewLocalizations>(),
                                                       AppMessageDialogs::Launcher{}, m_timers);
        });
        ServiceReplacements::replace<StorageBudgetRepository>(m_locator, m_budgets);
        ServiceReplacements::replace<OnlineStateRepository>(
            m_locator,
            std::make_shared<FakeOnlineStateRepository>(FakeOnlineStateRepository::NoStateYet{}));
        ServiceReplacements::replace<ReestablishBoxConnectionUseCase>(
            m_locator, std::make_shared<FakeReestablishBox>());
        ServiceReplacements::replace<SyncManager>(m_locator, m_sync);
        ServiceReplacements::replace<WatchEntitiesUseCase>(m_locator, m_entities);
        ServiceReplacements::replace<WatchBoxDiscoveryStatusUseCase>(m_locator, m_discovery);
        ServiceReplacements::replace<SettingsRepo>(m_locator, m_settings);
        ServiceReplacements::replace<MyRosterSlotsRepository>(m_locator,
                                                              std::make_shared<FakeRosterSlots>());
        ServiceReplacements::replace<SystemSleepSource>(m_locator,
                                                        std::make_shared<FakeSystemSleepSource>());
        ServiceReplacements::replace<WatchEntityMembershipsUseCase>(
            m_locator, std::make_shared<FakeMemberships>());
        ServiceReplacements::replace<WatchMembershipHintUseCase>(
            m_locator, std::make_shared<FakeMembershipHint>());

        // The signed-in user only plays in team-a: the sessions a page opened by its location
        // lists are those the team list would show a player.
        PermissionContext player;
        player.userId = "u1";
        player.memberships = {{.entityId = "team-a", .roles = {MemberRole::Spieler}}};
        // The factory below captures this pointer by value and so keeps the source alive as long
        // as the use case. The use case reads m_sessions, which is why a test can feed it with
        // publishAll.
        auto contexts = std::make_shared<FixedPermissionContextSource>(player);
        ServiceReplacements::replace<WatchListedSessionsUseCase>(
            m_locator, std::make_shared<WatchListedSessionsUseCase>(
                           m_sessions, std::make_shared<PermissionServiceImpl>(),
                           [contexts] { return contexts; }));

        // Called before the watcher and the App are built, so an address that a derived fixture
        // writes into m_config is in place when they start.
        configure(m_config);
        // Its checks come due on m_timers, so no check runs until a test advances the clock far
        // enough. The member keeps the same object that goes into the locator.
        m_watcher =
            std::make_shared<AppUpdateWatcher>(m_keyValues, m_updates, m_settings, m_timers);
        m_watcher->start();
        ServiceReplacements::replace<AppUpdateWatcher>(m_locator, m_watcher);
        // Listening on port 0 lets the system pick a free port. The number has to be read before
        // close, as serverPort gives 0 once the server no longer listens, and the probe has to
        // close so that the port can be listened on again.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const auto port = probe.serverPort();
        probe.close();
        m_locator.registerSingleton(
            std::make_shared<MediaServerPortRange>(MediaServerPortRange{port, 1}));
        initialise(m_locator);

        // Has to come before the first component that imports Zavro, or the import is not found.
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        // Takes the place of the platform's side of the channel: whatever the method, it records
        // the colour and reports success. A call without a colour is recorded as 0. It is set
        // before App::run, so that a call made during start-up is counted too.
        m_channels.channel(WindowChannel::name).setHandler([this](const MethodCall &call) {
            m_titleBarColors.push_back(call.arguments.toMap().value("color").toLongLong());
            return MethodReply::success();
        });
        // The two counters replace real effects: m_updateFlows goes up when the App asks for the
        // update, m_signIns when it asks for a sign-in. The fixture holds the App by a plain
        // pointer and ends it with dispose, not with delete.
        m_app = App::run(m_engine, m_locator,
                         AppHostHooks{&m_channels,
                                      {},
                                      [this] { ++m_updateFlows; },
                                      m_timers,
                                      [this] { ++m_signIns; },
                                      {.links = m_links}});

        QQmlComponent component(&m_engine);
        // The notice tests calculate with this size, for example 900 - 12 = 888 for a card's right
        // edge, so a new size here means new numbers there. The file URL is the base for relative
        // paths and the name in error messages; the content comes from this string.
        component.setData(
            "import QtQuick\nimport Zavro\n"
            "Window { width: 900; height: 600; visible: true\n"
            "  AppRoot { anchors.fill: parent } }",
            QUrl::fromLocalFile(QDir(testArtifactsDir()).filePath("AppRootHost.qml")));
        // The cast gives null when the component fails and also when its root is no window, so the
        // assert below covers both.
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(m_window) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // The view goes before the App it reads from. GoogleTest runs TearDown even when SetUp stopped
    // at an assert, and m_app is still null if that happened before App::run.
    void TearDown() override
    {
        // Painted items go before the window, or their textures leak.
        closeTestWindow(m_window);
        if (m_app)
            m_app->dispose();
    }
    /// Where a test points the App at its fakes.
    virtual void configure(AppConfig &) {}

    /// The item with that key, from the window's object tree or the item tree.
    QQuickItem *item(const char *key) const
    {
        // Gives null for a key without an item; shows and click check for that, and a test that
        // reads a property directly has to be sure of the item first.
        return findItem(*m_window, QString::fromLatin1(key));
    }
    // False for an item that does not exist and for one that is hidden, be it by itself or through
    // a parent. Opacity does not count: an item faded to 0 still shows. A test that needs the item
    // to be absent compares item() with nullptr instead.
    bool shows(const char *key) const
    {
        const auto *found = item(key);
        return found && found->isVisible();
    }
    // A picture that cannot be saved fails the test without ending it, because no later check
    // depends on it.
    void screenshot(const QString &name) const
    {
        EXPECT_TRUE(saveScreenshot(*m_window, name)) << name.toStdString();
    }
    // The assert leaves only this helper. After a click on a missing or hidden item the calling
    // test goes on, already marked as failed, and its next wait runs into the timeout.
    void click(const char *key)
    {
        auto *target = item(key);
        ASSERT_TRUE(target && target->isVisible()) << key;
        clickCentre(*m_window, *target);
    }
    // Publishes a whole new AppSettings, so every other field falls back to its default. Language
    // and theme go in together because a second call would reset what the first one set.
    void setLanguageAndTheme(AppLanguage language, ThemeMode theme)
    {
        AppSettings settings;
        settings.language = language;
        settings.themeMode = theme;
        m_settings->settings.add(settings);
    }
    // Enters at the notification service and not at the notice center, so that turning a
    // notification into its card is part of what the tests cover.
    void notify(const ZavroNotification &notification)
    {
        m_locator.get<NotificationService>()->notify(notification);
    }
    /// Lets the window draw what changed.
    void drawn() { QTest::qWait(50); }
    /// Box discovery settles, the teams arrive, the overlay fades out and the home page forwards
    /// to the team.
    void becomeReady()
    {
        // The teams are published before the clock moves, so they are known when the overlay may
        // go. Settling costs one advance of m_timers and no real time; the fade and the forward
        // need the event loop, hence the two waits. If the second one fails, the message names the
        // location where the router stopped.
        m_entities->publish({"team-a"});
        m_timers->advance(SplashGate::settleTimeout);
        ASSERT_TRUE(runUntil([&] { return m_app->splash()->overlayGone(); }));
        ASSERT_TRUE(runUntil([&] { return m_app->router()->location() == teamLocation; }))
            << m_app->router()->location().toStdString();
    }
    // Belongs to the id that becomeReady publishes. If one changes without the other, becomeReady
    // waits for a location that never comes.
    static constexpr const char *teamLocation = "/home/entities/team-a";

    // One clock for the notice center, the message dialogs, the update watcher and the App. An
    // advance meant for one of them moves the others as well, so a long step can also end a notice
    // that times out.
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    std::shared_ptr<FakeSyncManager> m_sync = std::make_shared<FakeSyncManager>();
    std::shared_ptr<FakeEntities> m_entities = std::make_shared<FakeEntities>();
    std::shared_ptr<FakeDiscovery> m_discovery = std::make_shared<FakeDiscovery>();
    std::shared_ptr<FakeSettingsRepo> m_settings = std::make_shared<FakeSettingsRepo>();
    ServiceLocator m_locator;
    MethodChannelRegistry m_channels;
    // Members are destroyed in reverse order, so a window still held goes before its engine, and
    // the engine before the channels and the locator. QML objects must not outlive their engine.
    QQmlEngine m_engine;
    App *m_app = nullptr;
    std::unique_ptr<QQuickWindow> m_window;
    std::vector<qint64> m_titleBarColors;
    int m_updateFlows = 0;
    int m_signIns = 0;
    std::shared_ptr<FakeAppLinkSource> m_links = std::make_shared<FakeAppLinkSource>();
    std::shared_ptr<FakeAppUpdateService> m_updates = std::make_shared<FakeAppUpdateService>();
    std::shared_ptr<AppUpdateWatcher> m_watcher;
    std::shared_ptr<FakeStorageBudgetRepository> m_budgets =
        std::make_shared<FakeStorageBudgetRepository>();
    std::shared_ptr<FakeSessionRepository> m_sessions = std::make_shared<FakeSessionRepository>();
};

} // namespace

TEST_F(AppRootViewTest, CoversTheAppUntilItIsReadyThenTheHomeRouteForwardsToTheTeam)
{
    EXPECT_TRUE(shows("app.splash.overlay"));
    // The router already stands on the home route beneath the overlay; the forward to the team
    // waits for the teams that becomeReady publishes.
    EXPECT_EQ(m_app->router()->location(), "/home");
    becomeReady();
    EXPECT_FALSE(shows("app.splash.overlay"));
    // The home page may still lie beneath the team's page, so the check is that it does not show,
    // not that it is gone.
    EXPECT_FALSE(shows("home.page"));
    EXPECT_TRUE(shows("EntityPage(team-a)"));
    // Start-up tells the window its title bar colour once. Neither the fade of the overlay nor the
    // forward to the team may send it again.
    EXPECT_EQ(m_titleBarColors.size(), 1u);
    screenshot(QStringLiteral("app_root_home_de"));
}

TEST_F(AppRootViewTest, SwitchesTheLanguageWhileRunningWhenTheSettingChanges)
{
    becomeReady();
    // The team page's search hint follows the language.
    const auto hint = [&] {
        // Looked up again on each call, so the check also holds if the page is rebuilt for the new
        // language. The marker text turns a missing field into a readable mismatch.
        auto *search = item("entity.toolbar.search_field");
        return search ? search->property("placeholderText").toString() : QString("<missing>");
    };
    EXPECT_EQ(hint(), QString("Sessions durchsuchen"));

    AppSettings english;
    english.language = AppLanguage::En;
    m_settings->settings.add(english);
    // Read without a wait on purpose: nothing here runs the event loop, so the new language has to
    // reach the binding before add returns.
    EXPECT_EQ(hint(), QString("Search sessions"));
    screenshot(QStringLiteral("app_root_home_en"));

    // Default settings read as German in this fixture, so this step switches the running App back
    // as well.
    m_settings->settings.add(AppSettings{});
    EXPECT_EQ(hint(), QString("Sessions durchsuchen"));
}

TEST_F(AppRootViewTest, BlocksTheAppWhileTheWireIsOutdatedAndOffersTheUpdateInEnglish)
{
    becomeReady();
    AppSettings english;
    english.language = AppLanguage::En;
    m_settings->settings.add(english);
    // The connection state alone puts up the block, and Connected further down takes it away again
    // without any action by the user.
    m_sync->connection.add(SyncConnectionState::WireOutdated);

    auto *button = item("shared.wire_outdated.update_button");
    ASSERT_TRUE(button && button->isVisible());
    EXPECT_EQ(item("shared.wire_outdated.title")->property("text").toString(),
              "App update required");
    screenshot(QStringLiteral("app_root_wire_outdated_en"));

    // Scene coordinates of an item are coordinates within its window, so the centre can go
    // straight into the mouse event.
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
    EXPECT_TRUE(runUntil([&] { return m_updateFlows == 1; }));

    m_sync->connection.add(SyncConnectionState::Connected);
    EXPECT_FALSE(shows("shared.wire_outdated.update_button"));
}

// The root view takes its services from the App that start-up ran; loaded without one, it is a
// wiring fault that says so, and no App over an empty locator stands in.
TEST(AppRootWithoutHost, LoadingTheRootViewBeforeTheAppRunsIsAFaultThatSaysSo)
{
    allowAnyQmlErrors("the root view loads without an App on purpose, and each of its bindings "
                      "that reads the App's services reads null");
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
    // The message can come by two ways: as a warning of the engine while bindings run, or in the
    // component's errorString when creating fails. Both are gathered, so the test does not depend
    // on which it is, and the signal is connected before create, or early warnings would be
    // missed.
    QString reported;
    QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError> &warnings) {
        for (const auto &warning : warnings)
            reported += warning.toString() + u'\n';
    });
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Zavro\n"
                      "Window { width: 640; height: 400; visible: true\n"
                      "  AppRoot { anchors.fill: parent } }",
                      QUrl::fromLocalFile(QDir(testArtifactsDir()).filePath("AppRootBare.qml")));
    std::unique_ptr<QObject> window(component.create());
    reported += component.errorString();
    // Null shows that loading the view did not make an App of its own.
    EXPECT_EQ(App::of(engine), nullptr);
    EXPECT_TRUE(reported.contains(u"App.run must come before the root view loads"))
        << reported.toStdString();
    window.reset();
}

TEST_F(AppRootViewTest, AFailureNotificationShowsItsCardWhoseDetailsOpenTheFailureDialog)
{
    becomeReady();
    struct Case
    {
        AppLanguage language;
        const char *suffix;
        const char *message;
        const char *details;
    };
    // Both languages run in the same App, so each round has to end with the dialog closed and the
    // card gone. Otherwise the waits of the next round would be met by items left from this one.
    for (const auto &c : {Case{AppLanguage::De, "de", "Netzwerkfehler", "Details"},
                          Case{AppLanguage::En, "en", "Network Error", "Details"}}) {
        SCOPED_TRACE(c.suffix);
        setLanguageAndTheme(c.language, ThemeMode::Dark);
        const auto failure =
            Failure::network("The connection to 127.0.0.1:8249 was refused")
                .withSupportData(nlohmann::ordered_json{{"attempt", 2}, {"host", "127.0.0.1"}});
        notify(FailureNotification(failure));
        ASSERT_TRUE(runUntil([&] { return shows("app-notice-failure-NetworkFailure"); }));
        // The card shows the localized name of the failure; the technical text with the address,
        // given above, must not turn up here.
        EXPECT_EQ(item("app-notice-failure-NetworkFailure.message")->property("text").toString(),
                  c.message);
        drawn();
        screenshot(QStringLiteral("app_notice_failure_") + c.suffix);

        click("shared.failure_dialog.details_button");
        ASSERT_TRUE(runUntil([&] { return shows("shared.failure_dialog.back_button"); }));
        EXPECT_TRUE(m_app->failures()->dialogOpen());
        EXPECT_EQ(item("shared.failure_dialog.title")->property("text").toString(), c.message);
        EXPECT_EQ(item("shared.failure_dialog.support_data")->property("text").toString(),
                  "{attempt: 2, host: 127.0.0.1}");
        QTest::qWait(300); // the dialog's opening transition
        screenshot(QStringLiteral("app_failure_dialog_") + c.suffix);

        click("shared.failure_dialog.back_button");
        EXPECT_TRUE(runUntil([&] { return !m_app->failures()->dialogOpen(); }));
        // The action removed the notice; the dialog leaves nothing behind on screen.
        EXPECT_TRUE(runUntil([&] { return !shows("app-notice-failure-NetworkFailure"); }));
        QTest::qWait(300);
    }
}

TEST_F(AppRootViewTest, AFullDiskReadsAsStorageFullAndItsNoticeOpensTheStoragePage)
{
    becomeReady();
    // Kept so that each round can start from the same page; after becomeReady this is the team's
    // page.
    const auto home = m_app->router()->location();
    struct Case
    {
        AppLanguage language;
        const char *suffix;
        const char *message;
        const char *action;
    };
    for (const auto &c : {Case{AppLanguage::De, "de", "Speicher voll", "Speicher öffnen"},
                          Case{AppLanguage::En, "en", "Storage full", "Open storage"}}) {
        SCOPED_TRACE(c.suffix);
        setLanguageAndTheme(c.language, ThemeMode::Light);
        // What the database thread hands back when SQLite meets a full disk (SQLITE_FULL).
        const auto failure = databaseFailure(13, 13, 0, "database or disk is full");
        notify(FailureNotification(failure));
        // The key comes from the failure's type, and a full disk has no type of its own. The
        // message and the action are what set this card apart from other unknown failures.
        const char *card = "app-notice-failure-UnknownFailure";
        ASSERT_TRUE(runUntil([&] { return shows(card); }));
        EXPECT_EQ(item("app-notice-failure-UnknownFailure.message")->property("text").toString(),
                  QString::fromUtf8(c.message));
        // Neither the engine's words nor its codes: no details to open.
        EXPECT_FALSE(shows("shared.failure_dialog.details_button"));
        ASSERT_TRUE(shows("shared.failure_notice.open_storage"));
        EXPECT_EQ(item("shared.failure_notice.open_storage")->property("text").toString(),
                  QString::fromUtf8(c.action));
        drawn();
        screenshot(QStringLiteral("app_notice_disk_full_") + c.suffix);

        click("shared.failure_notice.open_storage");
        ASSERT_TRUE(runUntil([&] { return m_app->router()->location() == "/storage"; }))
            << m_app->router()->location().toStdString();
        // The action that opens the page also takes the notice away, so the next round starts with
        // an empty stack.
        EXPECT_TRUE(runUntil([&] { return !shows(card); }));
        // Without the way back, the second round would already stand on /storage and its wait
        // would hold at once, proving nothing.
        m_app->router()->go(home);
        ASSERT_TRUE(runUntil([&] { return m_app->router()->location() == home; }));
    }
}

TEST_F(AppRootViewTest, TheNoticeStackLiesOverThePageInBothLanguagesAndThemes)
{
    becomeReady();
    struct Case
    {
        AppLanguage language;
        ThemeMode theme;
        const char *name;
    };
    for (const auto &c : {Case{AppLanguage::De, ThemeMode::Dark, "de_dark"},
                          Case{AppLanguage::En, ThemeMode::Dark, "en_dark"},
                          Case{AppLanguage::De, ThemeMode::Light, "de_light"},
                          Case{AppLanguage::En, ThemeMode::Light, "en_light"}}) {
        SCOPED_TRACE(c.name);
        setLanguageAndTheme(c.language, c.theme);
        auto centre = m_locator.get<AppNoticeCenter>();
        notify(BoxConnectionNotification(false));
        Scene scene;
        scene.uuid = "s";
        scene.name = c.language == AppLanguage::De ? "Konter über links" : "Counter on the left";
        scene.duration = std::chrono::seconds{14};
        scene.startTime = std::chrono::system_clock::now();
        notify(EventsAddedNotification({scene}));
        // This notice goes through the App and not through the notification service. It is posted
        // last, so the wait for its card covers the two notices before it.
        m_app->showUpdateAvailableNotice("2.4.0");
        ASSERT_TRUE(runUntil([&] { return shows("app-notice-app-update"); }));
        drawn();

        // The first that came up is on top, the newest nearest the bottom edge; 12 from the end
        // edge, 8 from the bottom, 380 wide in this 900 window.
        const auto top = [&](const char *key) { return item(key)->mapToScene(QPointF(0, 0)).y(); };
        // Scene y grows downwards, so a smaller value means higher up in the stack.
        EXPECT_LT(top("app-notice-box-connection"), top("app-notice-events-added"));
        EXPECT_LT(top("app-notice-events-added"), top("app-notice-app-update"));
        const auto *update = item("app-notice-app-update");
        // The bottom right corner of the card: 900 - 12 = 888 across and 600 - 8 = 592 down. With
        // a width of 380 its left edge is at 888 - 380 = 508.
        const auto corner = update->mapToScene(QPointF(update->width(), update->height()));
        EXPECT_DOUBLE_EQ(corner.x(), 900 - 12);
        EXPECT_DOUBLE_EQ(corner.y(), 600 - 8);
        EXPECT_DOUBLE_EQ(update->width(), 380);
        screenshot(QStringLiteral("app_notice_stack_") + c.name);

        // One notice leaves by its button and two by the center's own remove. The stack has to be
        // empty afterwards, or leftovers would change the order in the next round.
        click("app-notice-dismiss-box-connection");
        EXPECT_FALSE(shows("app-notice-box-connection"));
        centre->remove("events-added");
        centre->remove("app-update");
        EXPECT_TRUE(centre->visible().empty());
    }
}

TEST_F(AppRootViewTest, AFoundReleaseShowsTheUpdateNoticeAndCountsAsAnnouncedOnlyThen)
{
    becomeReady();
    // Set before the clock reaches the first check, so that this check already finds the release.
    m_updates->status = FakeAppUpdateService::release("2.4.0", 311);
    const auto preferences = m_locator.get<KeyValueStore>();
    m_timers->advance(AppUpdateWatcher::firstCheckDelay);
    ASSERT_TRUE(runUntil([&] { return shows("app-notice-app-update"); }));
    // The remembered value joins both arguments of release: "2.4.0" and 311 give "2.4.0+311". It
    // has a wait of its own because the card on screen does not mean that the value is stored yet.
    ASSERT_TRUE(runUntil(
        [&] { return preferences->getString(AppUpdateWatcher::announcedKey) == "2.4.0+311"; }));
    // Once shown, the next check keeps quiet about the same release.
    m_locator.get<AppNoticeCenter>()->remove("app-update");
    // The card was removed first, so if one shows after this advance, the second check must have
    // brought it.
    m_timers->advance(AppUpdateWatcher::checkInterval);
    drawn();
    EXPECT_FALSE(shows("app-notice-app-update"));
    // Two checks show that the silence comes from the remembered release and not from a check that
    // never ran.
    EXPECT_EQ(m_updates->checks, 2);
}

TEST_F(AppRootViewTest, ALandingLinkOpensItsPageAndAForeignLinkNothing)
{
    becomeReady();
    // Path and parameter name are the same as in the link below, so the host is what tells the two
    // apart.
    m_links->arrive(QStringLiteral("https://elsewhere.test/share/scene?share=x"));
    m_links->arrive(QStringLiteral("https://share.zavro.app/share/scene?share=x%20y"));
    ASSERT_TRUE(runUntil([&] { return m_app->router()->location() != teamLocation; }));
    // The App keeps the link's token out of the location, under a reference of its own.
    const auto location = m_app->router()->location().toStdString();
    EXPECT_TRUE(location.starts_with("/share/scene?shareRef=")) << location;
    // The token arrives as x%20y and decodes to "x y". Both forms begin with x, so searching for
    // share=x finds either one, and it does not match the reference, whose name is shareRef.
    EXPECT_EQ(location.find("share=x"), std::string::npos) << location;
}

TEST_F(AppRootViewTest, AnOpponentLinkShowsAPlayerOnlyTheScenesOfReleasedGames)
{
    becomeReady();
    // Goes straight to the location instead of clicking through the team's page, so the rule about
    // released games has to hold in what the page itself reads.
    m_app->router()->go(QStringLiteral("/home/entities/team-a/opponents/lions"));
    ASSERT_TRUE(runUntil([&] { return shows("opponent.page"); }));
    EXPECT_FALSE(shows("routing.placeholder_page"));
    const auto gameWithScene = [](std::string id, bool released) {
        auto game = FakeSessionRepository::document(id, false, released);
        game.title = released ? "Cup final" : "Friendly (not released)";
        game.sessionType = SessionType::Game;
        game.homeEntityId = "team-a";
        game.awayEntityId = "lions";
        SceneV2 scene;
        // The scene's key on the page ends in this id: the game "released" gives
        // opponent.scene.released_scene.
        scene.id = id + "_scene";
        scene.entityId = id;
        scene.title = "Corner";
        game.scenes = {scene};
        return game;
    };
    // Both games arrive in one batch. Once the released scene shows, the other game has been
    // handled too, so its absence is no matter of timing.
    m_sessions->publishAll(std::vector<SessionV2>{gameWithScene("unreleased", false),
                                                  gameWithScene("released", true)});
    ASSERT_TRUE(runUntil([&] { return shows("opponent.scene.released_scene"); }));
    // Compared with nullptr and not asked through shows, as even a hidden item would mean that the
    // scene had reached the page.
    EXPECT_EQ(item("opponent.scene.unreleased_scene"), nullptr)
        << "not even the location shows an unreleased game's scenes to a player";
    ASSERT_TRUE(item("opponent.summary"));
    // Two games with one scene each were published, yet the summary counts one of each: it counts
    // what the player may see, not what arrived.
    EXPECT_EQ(item("opponent.summary")->property("text").toString(), "1 Szene aus 1 Spiel");
    drawn();
    screenshot(QStringLiteral("app_root_opponent_player_de"));
}

TEST_F(AppRootViewTest, TheSessionExpiredNoticeOffersSignInAndGoesWhenANewTokenArrives)
{
    becomeReady();
    // The count goes into the text, and 3 takes the plural form.
    m_app->showSessionExpiredNotice(3);
    ASSERT_TRUE(runUntil([&] { return shows("app-notice-session-expired"); }));
    EXPECT_EQ(item("app-notice-session-expired.message")->property("text").toString(),
              "Sitzung abgelaufen — 3 nicht hochgeladene Änderungen bleiben auf diesem Gerät. "
              "Melde dich erneut an, um sie hochzuladen.");
    m_auth->setSession(sessionOf("u1"));
    EXPECT_TRUE(runUntil([&] { return !shows("app-notice-session-expired"); }));
    // Nobody pressed the card's button, so the sign-in hook must not have run. The notice went
    // because of the new session alone.
    EXPECT_EQ(m_signIns, 0);
}

TEST_F(AppRootViewTest, TheMessageDialogsAnswerWithTheirButtonsInBothLanguages)
{
    becomeReady();
    struct Case
    {
        AppLanguage language;
        ThemeMode theme;
        const char *name;
    };
    for (const auto &c : {Case{AppLanguage::De, ThemeMode::Dark, "de_dark"},
                          Case{AppLanguage::En, ThemeMode::Light, "en_light"}}) {
        SCOPED_TRACE(c.name);
        setLanguageAndTheme(c.language, c.theme);
        // The task is kept while the dialog is open, and its result is read after the click.
        // Waiting for it here would never end, since the click that answers it comes later in this
        // same function.
        auto deleting = m_app->dialogs()->confirmDeletion("Derby 3:2");
        ASSERT_TRUE(runUntil([&] { return shows("session.deletion_dialog.confirm_button"); }));
        // Real time for the opening transition, so that the picture and the click meet the dialog
        // at its final place.
        QTest::qWait(300);
        screenshot(QStringLiteral("app_deletion_dialog_") + c.name);
        click("session.deletion_dialog.confirm_button");
        EXPECT_EQ(runTask(std::move(deleting)), std::optional<bool>(true));

        auto stopping = m_app->dialogs()->confirmStopRecording();
        ASSERT_TRUE(runUntil([&] { return shows("session.media.stop_recording_cancel_button"); }));
        QTest::qWait(300);
        screenshot(QStringLiteral("app_stop_recording_dialog_") + c.name);
        click("session.media.stop_recording_cancel_button");
        // The deletion above is confirmed and this question is cancelled, so each round covers one
        // answer of either kind.
        EXPECT_FALSE(runTask(std::move(stopping)));
        QTest::qWait(300);
    }
}

// A dialog takes the keyboard while it is open: Escape closes it without an answer, and the
// root's Escape, which would go back a page, stays where it is; Enter confirms. Its buttons stand
// in the one order of every dialog of the App, backing out first and confirming last.
TEST_F(AppRootViewTest, ADialogClosesOnEscapeConfirmsOnEnterAndKeepsOneButtonOrder)
{
    becomeReady();
    // Puts a page above the team's page, so there is something to go back to. If an Escape got
    // past the dialog, the location would change from /settings to the team's.
    m_app->router()->push(QStringLiteral("/settings"));
    ASSERT_TRUE(runUntil([&] { return m_app->router()->location() == "/settings"; }));
    struct Case
    {
        AppLanguage language;
        ThemeMode theme;
        const char *name;
        const char *cancel;
        const char *confirm;
    };
    for (const auto &c :
         {Case{AppLanguage::De, ThemeMode::Dark, "de_dark", "Abbrechen", "Bestätigen"},
          Case{AppLanguage::De, ThemeMode::Light, "de_light", "Abbrechen", "Bestätigen"},
          Case{AppLanguage::En, ThemeMode::Dark, "en_dark", "Cancel", "Confirm"},
          Case{AppLanguage::En, ThemeMode::Light, "en_light", "Cancel", "Confirm"}}) {
        SCOPED_TRACE(c.name);
        setLanguageAndTheme(c.language, c.theme);
        auto dismissed = m_app->dialogs()->confirmDeletion("Derby 3:2");
        ASSERT_TRUE(runUntil([&] { return shows("session.deletion_dialog.confirm_button"); }));
        QTest::qWait(300);
        auto *cancel = item("session.deletion_dialog.cancel_button");
        auto *confirm = item("session.deletion_dialog.confirm_button");
        ASSERT_TRUE(cancel && confirm);
        EXPECT_EQ(cancel->property("text").toString(), QString::fromUtf8(c.cancel));
        EXPECT_EQ(confirm->property("text").toString(), QString::fromUtf8(c.confirm));
        // The layout runs left to right here, so the first button in the order has the smaller x.
        EXPECT_LT(cancel->mapToScene({0, 0}).x(), confirm->mapToScene({0, 0}).x());
        screenshot(QStringLiteral("app_dialog_buttons_") + c.name);
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        // Escape gives nullopt, which a caller can tell from an answer such as the true that Enter
        // gives below.
        EXPECT_EQ(runTask(std::move(dismissed)), std::nullopt);
        EXPECT_TRUE(runUntil([&] { return !shows("session.deletion_dialog.confirm_button"); }));
        // An Escape that did reach the root would need a moment to go back. Without this wait the
        // check of the location could pass too early.
        QTest::qWait(100);
        EXPECT_EQ(m_app->router()->location(), "/settings");

        auto confirmed = m_app->dialogs()->confirmDeletion("Derby 3:2");
        ASSERT_TRUE(runUntil([&] { return shows("session.deletion_dialog.confirm_button"); }));
        QTest::qWait(100);
        // The test gives no button the focus, so Return has to work from the state in which the
        // dialog opens.
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        EXPECT_EQ(runTask(std::move(confirmed)), std::optional<bool>(true));
        QTest::qWait(300);
    }
    // With no dialog open, Escape goes back again.
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    // Shows that the root does react to Escape on this page, so it was the open dialog that held
    // the earlier ones back.
    EXPECT_TRUE(runUntil([&] { return m_app->router()->location() == teamLocation; }));
}

// The root view hands the theme's colours to the style's own controls: a tool tip, a plain text
// field or switch in a page reads as the theme's, not as the desktop's light default.
TEST_F(AppRootViewTest, TheStylesOwnControlsTakeTheThemesColours)
{
    becomeReady();
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        setLanguageAndTheme(AppLanguage::De, dark ? ThemeMode::Dark : ThemeMode::Light);
        auto *root = item("app.root");
        ASSERT_TRUE(root);
        AppTheme *theme = Theme::of(root)->current();
        ASSERT_TRUE(theme);
        // The colours are compared after the theme object has switched; before that, the expected
        // values themselves would still be those of the round before.
        ASSERT_TRUE(runUntil([&] { return theme->dark() == dark; }));
        // The palette's class is private to Qt, so its roles are read by name. A role that does
        // not exist gives an invalid colour, which matches none of the theme's.
        auto *palette = root->property("palette").value<QObject *>();
        ASSERT_TRUE(palette);
        const auto colour = [&](const char *role) {
            return palette->property(role).value<QColor>();
        };
        // In the light theme the tool tip is inverted, with the text colour as its ground and the
        // surface colour as its text. In the dark theme it uses the raised surface with the normal
        // text colour.
        EXPECT_EQ(colour("toolTipBase"), dark ? theme->surfaceVariant() : theme->onSurface());
        EXPECT_EQ(colour("toolTipText"), dark ? theme->onSurface() : theme->surface());
        EXPECT_EQ(colour("base"), dark ? theme->surfaceVariant() : theme->surface());
        EXPECT_EQ(colour("text"), theme->onSurface());
        EXPECT_EQ(colour("placeholderText"), theme->onSurfaceVariant());
        EXPECT_EQ(colour("window"), theme->background());

        // A page's tool tip, as hovering its button shows it (offscreen there is no hover).
        auto *filter = item("entity.toolbar.filter_button");
        ASSERT_TRUE(filter && filter->isVisible());
        // Evaluated in the button's own context and with the button as scope, so ToolTip means the
        // one attached to it, and the text is what the page gave it.
        QQmlExpression show(qmlContext(filter), filter,
                            QStringLiteral("ToolTip.show(ToolTip.text)"));
        show.evaluate();
        ASSERT_FALSE(show.hasError()) << show.error().toString().toStdString();
        QTest::qWait(400);
        screenshot(QStringLiteral("app_tool_tip_") + (dark ? "dark" : "light"));
        // Attached tool tips share one instance, so it is hidden before the theme changes for the
        // next round.
        QQmlExpression hide(qmlContext(filter), filter, QStringLiteral("ToolTip.hide()"));
        hide.evaluate();
        QTest::qWait(100);
    }
}

namespace {

// The root view over an App whose cloud API is a fake peer on 127.0.0.1.
class AppRootCloudTest : public AppRootViewTest
{
protected:
    // SetUp calls this before App::run, so the App talks to the fake peer from its first request
    // on.
    void configure(AppConfig &config) override { config.apiBaseUrl = m_cloud.baseUrl(); }
    // As a member it is built before SetUp runs, so its address is known in configure. It is
    // destroyed after TearDown has disposed of the App that sends requests to it.
    FakeHttpPeer m_cloud;
};

} // namespace

TEST_F(AppRootCloudTest, AnInvitationLinkAsksWhoInvitesToWhichTeamBeforeJoining)
{
    // The last part of the path is the code at the end of the link. Looking at the invitation and
    // accepting it are separate paths, so their request counts tell asking from joining.
    const std::string previewPath = "/api/v1/invitations/Inv1te42";
    const std::string acceptPath = previewPath + "/accept";
    m_cloud.scriptJson(previewPath, 200,
                       R"({"data":{"entity":{"id":"team-b","name":"U17 Lions"},)"
                       R"("inviter":{"name":"Jana Berg"}}})");
    m_cloud.scriptJson(acceptPath, 200, R"({"status":"accepted"})");
    becomeReady();
    // The accept request further down has to carry this session's token.
    m_auth->setSession(sessionOf("u1"));
    // The prompt counts its moment only while the window has the keyboard.
    m_window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    struct Case
    {
        AppLanguage language;
        ThemeMode theme;
        const char *name;
        const char *title;
        const char *message;
        bool join;
    };
    // The declined round comes first. Each round expects no accept request before its own click,
    // and the count is never reset, so a joining round must be the last one.
    const Case cases[] = {
        {AppLanguage::De, ThemeMode::Dark, "de_dark", "Mannschaft beitreten?",
         "Jana Berg hat dich eingeladen, der Mannschaft U17 Lions beizutreten.", false},
        {AppLanguage::En, ThemeMode::Light, "en_light", "Join the team?",
         "Jana Berg invited you to join the team U17 Lions.", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setLanguageAndTheme(c.language, c.theme);
        // The counts add up over the rounds, so the new preview is measured against the number
        // before the link came.
        const int previews = m_cloud.requestCount(previewPath);
        // The staging short-link host: the test's own stays on loopback.
        m_links->arrive(QStringLiteral("https://go.staging.zavro.app/inv/Inv1te42"));
        ASSERT_TRUE(runUntil([&] { return shows("membership.invitation_dialog.join_button"); }));
        EXPECT_EQ(m_cloud.requestCount(previewPath), previews + 1);
        EXPECT_EQ(m_cloud.requestCount(acceptPath), 0) << "joined before the user agreed";
        ASSERT_TRUE(item("shared.message_dialog.title"));
        EXPECT_EQ(item("shared.message_dialog.title")->property("text").toString(), c.title);
        EXPECT_EQ(item("shared.message_dialog.message")->property("text").toString(), c.message);
        QTest::qWait(300);
        screenshot(QStringLiteral("app_invitation_dialog_") + c.name);
        // Join answers once the prompt has held the keyboard for a moment.
        const QObject *prompt =
            m_window->findChild<QObject *>(QStringLiteral("shared.message_dialog"));
        ASSERT_TRUE(prompt);
        // The delay starts to count with the open prompt, so the clock may move only after this.
        // Advanced earlier, it would pass before there is anything to wait for.
        ASSERT_TRUE(runUntil([&] { return prompt->property("opened").toBool(); }));
        m_timers->advance(AppMessageDialogs::outsidePromptDelay);
        ASSERT_TRUE(runUntil(
            [&] { return item("membership.invitation_dialog.join_button")->isEnabled(); }));
        if (!c.join) {
            click("membership.invitation_dialog.cancel_button");
            ASSERT_TRUE(
                runUntil([&] { return !shows("membership.invitation_dialog.join_button"); }));
            // A request that must not come cannot be waited for. Twenty passes of the event loop
            // give a wrongly sent one the chance to be counted.
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents();
            EXPECT_EQ(m_cloud.requestCount(acceptPath), 0);
            continue;
        }
        click("membership.invitation_dialog.join_button");
        ASSERT_TRUE(runUntil([&] { return m_cloud.requestCount(acceptPath) == 1; }));
        // Accepting is the last thing sent at this point, so the newest request is the one to look
        // at.
        const auto &request = m_cloud.requests().back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.headers.at("authorization"), "Bearer token-u1");
        // The result is looked up by its text among the visible notices. English is enough,
        // because the joining round is the English one.
        EXPECT_TRUE(runUntil([&] {
            for (const auto &notice : m_locator.get<AppNoticeCenter>()->visible())
                if (notice.message == "You joined the team.")
                    return true;
            return false;
        }));
    }
}

// A link can come while the user types in another window: its prompt neither joins on the
// Return they type nor lets a second link take its place.
TEST_F(AppRootCloudTest, AnInvitationPromptIgnoresEnterJoinsOnlyAfterAMomentAndTheNextLinkWaits)
{
    const std::string first = "/api/v1/invitations/Inv1te42";
    const std::string second = "/api/v1/invitations/Inv2te43";
    m_cloud.scriptJson(
        first, 200, R"({"data":{"entity":{"name":"U17 Lions"},"inviter":{"name":"Jana Berg"}}})");
    m_cloud.scriptJson(
        second, 200, R"({"data":{"entity":{"name":"U19 Tigers"},"inviter":{"name":"Ole Sand"}}})");
    m_cloud.scriptJson(first + "/accept", 200, R"({"status":"accepted"})");
    m_cloud.scriptJson(second + "/accept", 200, R"({"status":"accepted"})");
    becomeReady();
    m_auth->setSession(sessionOf("u1"));
    setLanguageAndTheme(AppLanguage::En, ThemeMode::Light);
    m_window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    // Searched among the objects and not with item(), as a dialog is a popup and not an item. It
    // exists before a link arrives and serves both prompts, so the pointer holds for the whole
    // test.
    const QObject *prompt = m_window->findChild<QObject *>(QStringLiteral("shared.message_dialog"));
    ASSERT_TRUE(prompt);
    // Both prompts share one dialog, so the message tells which of them shows. `opened` turns true
    // when the opening transition has ended, not when it begins.
    const auto promptShows = [&](const char *message) {
        const auto *text = item("shared.message_dialog.message");
        return prompt->property("opened").toBool() && text &&
               text->property("text").toString() == QString::fromUtf8(message);
    };
    const auto joinAnswers = [&] {
        const auto *join = item("membership.invitation_dialog.join_button");
        return join && join->isVisible() && join->isEnabled();
    };
    // Used before checks that something did not happen: real time for transitions and network
    // replies, then further passes for what these have queued.
    const auto settle = [] {
        QTest::qWait(100);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    };
    const char *firstPrompt = "Jana Berg invited you to join the team U17 Lions.";

    m_links->arrive(QStringLiteral("https://go.staging.zavro.app/inv/Inv1te42"));
    ASSERT_TRUE(runUntil([&] { return promptShows(firstPrompt); }));
    // The prompt is open, but m_timers has not moved since, so Join cannot answer yet however long
    // the opening took in real time.
    EXPECT_FALSE(joinAnswers());
    // The user types on with Return, and a second link comes.
    for (const char key : {'m', 'a', 'k', 'e'})
        QTest::keyClick(m_window.get(), key);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    m_links->arrive(QStringLiteral("https://go.staging.zavro.app/inv/Inv2te43"));
    settle();
    EXPECT_TRUE(promptShows(firstPrompt));
    EXPECT_EQ(m_cloud.requestCount(first + "/accept"), 0) << "Return joined";
    // The count is that of the preview, not of the accept: the second link waits before anything
    // about it is asked, not merely before its prompt.
    EXPECT_EQ(m_cloud.requestCount(second), 0) << "the second invitation did not wait its turn";

    // Tests the limit from both sides: one millisecond short of the delay Join stays disabled, and
    // the next millisecond enables it.
    m_timers->advance(AppMessageDialogs::outsidePromptDelay - 1ms);
    settle();
    EXPECT_FALSE(joinAnswers());
    m_timers->advance(1ms);
    ASSERT_TRUE(runUntil(joinAnswers));
    // Return is no answer even then: the prompt has no default button.
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(promptShows(firstPrompt));
    EXPECT_EQ(m_cloud.requestCount(first + "/accept"), 0);
    screenshot(QStringLiteral("app_invitation_prompt_answers"));

    // The click is what joins, and it also frees the place for the waiting link.
    click("membership.invitation_dialog.join_button");
    ASSERT_TRUE(runUntil([&] { return m_cloud.requestCount(first + "/accept") == 1; }));
    // Then the second invitation's own prompt, which waits again before Join answers.
    ASSERT_TRUE(
        runUntil([&] { return promptShows("Ole Sand invited you to join the team U19 Tigers."); }));
    EXPECT_EQ(m_cloud.requestCount(second), 1);
    // The clock has already passed the full delay once for the first prompt. That must not count
    // for the second, or a click meant for the first could join the other team.
    EXPECT_FALSE(joinAnswers());
    // Cancel answers at once, without an advance of the clock; the delay holds back Join alone.
    click("membership.invitation_dialog.cancel_button");
    ASSERT_TRUE(runUntil([&] { return !prompt->property("visible").toBool(); }));
    settle();
    // Cancelling the second prompt sends nothing for either team: the first accept stays at one
    // and the second at none.
    EXPECT_EQ(m_cloud.requestCount(first + "/accept"), 1);
    EXPECT_EQ(m_cloud.requestCount(second + "/accept"), 0);
}

TEST_F(AppRootViewTest, ABottomReservationLiftsTheStackUntilAnotherPageCoversIt)
{
    becomeReady();
    // The reservation belongs to the page shown: the team's page over the home page.
    const auto shownPage = m_app->router()->depth() - 1;
    QQmlComponent component(&m_engine);
    component.setData(QStringLiteral("import QtQuick\nimport Zavro\n"
                                     "AppNoticeInsetReservation { pageIndex: %1; width: 900; "
                                     "height: 72 }")
                          .arg(shownPage)
                          .toUtf8(),
                      QUrl::fromLocalFile(QDir(testArtifactsDir()).filePath("Reservation.qml")));
    std::unique_ptr<QQuickItem> bar(qobject_cast<QQuickItem *>(component.create()));
    ASSERT_TRUE(bar) << component.errorString().toStdString();
    // Under the notice host, as a page's bar is.
    auto *host = item("app.notice_host");
    ASSERT_NE(host, nullptr);
    // Until it has a visual parent the bar is no part of the window and has no place there to
    // reserve.
    bar->setParentItem(host);
    bar->setY(600 - 72);

    notify(BoxConnectionNotification(false));
    // -1 stands for a card that is not there. None of the expected positions is negative, so the
    // waits go on until the card appears.
    const auto bottom = [&] {
        const auto *card = item("app-notice-box-connection");
        return card ? card->mapToScene(QPointF(0, card->height())).y() : -1.0;
    };
    // The bar takes 72 and the stack keeps its usual distance of 8 above it: 600 - 72 - 8 = 520
    // for the card's lower edge.
    EXPECT_TRUE(runUntil([&] { return bottom() == 600 - 80; })) << bottom();
    drawn();
    screenshot(QStringLiteral("app_notice_stack_reserved_de"));

    // The reservation names the page below, so it stops counting while the settings lie on top and
    // the card drops to 600 - 8 = 592. Going back with pop brings the 520 back.
    m_app->router()->push(QStringLiteral("/settings"));
    EXPECT_TRUE(runUntil([&] { return bottom() == 600 - 8; })) << bottom();
    m_app->router()->pop();
    EXPECT_TRUE(runUntil([&] { return bottom() == 600 - 80; })) << bottom();

    // Destroying the bar gives its space back as well, with no call to release it.
    bar.reset();
    EXPECT_TRUE(runUntil([&] { return bottom() == 600 - 8; })) << bottom();
}

TEST_F(AppRootViewTest, InARightToLeftLayoutTheNoticeStackKeepsToTheLeftEndAndItsCardsMirror)
{
    becomeReady();
    // The application's direction is process-wide: the next test starts left to right again.
    struct RestoreDirection
    {
        // A destructor runs on a failed assert too, when the test returns early with the direction
        // still reversed.
        ~RestoreDirection() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
    } restore;
    QQmlComponent component(&m_engine);
    component.setData(QStringLiteral("import QtQuick\nimport Zavro\n"
                                     "AppNoticeInsetReservation { pageIndex: %1; width: 300; "
                                     "height: 600; edge: AppNoticeInsetReservation.End }")
                          .arg(m_app->router()->depth() - 1)
                          .toUtf8(),
                      QUrl::fromLocalFile(QDir(testArtifactsDir()).filePath("SideBar.qml")));
    std::unique_ptr<QQuickItem> sideBar(qobject_cast<QQuickItem *>(component.create()));
    ASSERT_TRUE(sideBar) << component.errorString().toStdString();
    // The bar is created once and moved to the other side in each round, so the stack has to
    // follow the direction and not a new reservation.
    sideBar->setParentItem(item("app.notice_host"));

    struct Case
    {
        Qt::LayoutDirection direction;
        AppLanguage language;
        const char *shot;
    };
    const Case cases[] = {
        {Qt::LeftToRight, AppLanguage::De, "app_notice_stack_ltr_de"},
        {Qt::RightToLeft, AppLanguage::De, "app_notice_stack_rtl_de"},
        {Qt::RightToLeft, AppLanguage::En, "app_notice_stack_rtl_en"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shot);
        const bool rtl = c.direction == Qt::RightToLeft;
        QGuiApplication::setLayoutDirection(c.direction);
        setLanguageAndTheme(c.language, ThemeMode::Light);
        // A side bar 300 wide at the end edge: the right one, or the left one right to left.
        sideBar->setX(rtl ? 0 : 900 - 300);
        notify(BoxConnectionNotification(false));
        const auto *card = item("app-notice-box-connection");
        ASSERT_TRUE(card);
        // Distances from the window's end edge and from the card's start edge.
        const auto fromEnd = [&](double x) { return rtl ? x : 900 - x; };
        const auto left = [](const QQuickItem *of) { return of->mapToScene(QPointF(0, 0)).x(); };
        const auto right = [](const QQuickItem *of) {
            return of->mapToScene(QPointF(of->width(), 0)).x();
        };
        const auto cardEnd = [&] { return rtl ? left(card) : right(card); };
        EXPECT_TRUE(runUntil([&] { return fromEnd(cardEnd()) == 300 + 12; })) << cardEnd();
        EXPECT_DOUBLE_EQ(card->width(), 380);
        drawn();

        // Icon, texts and close button read from the start edge: 14 of padding, the icon of 20
        // and a gap of 10 before the title; the close button 6 from the end edge.
        const auto *title = item("app-notice-box-connection.title");
        const auto *close = item("app-notice-dismiss-box-connection");
        ASSERT_TRUE(title && close);
        const double cardStart = rtl ? right(card) : left(card);
        const double titleStart = rtl ? right(title) : left(title);
        // Left to right the card spans 208 to 588 and the title starts at 208 + 44 = 252. Right to
        // left it spans 312 to 692 and the title starts at 692 - 44 = 648.
        EXPECT_NEAR(std::abs(titleStart - cardStart), 14 + 20 + 10, 0.5);
        const double closeEnd = rtl ? left(close) : right(close);
        EXPECT_NEAR(std::abs(cardEnd() - closeEnd), 6, 0.5);
        // The close button lies left of the title exactly when the layout is mirrored.
        EXPECT_EQ(rtl, left(close) < left(title));
        // German and English text would align left by itself, so a right alignment here has to
        // come from the layout's direction.
        EXPECT_EQ(title->property("effectiveHorizontalAlignment").toInt(),
                  int(rtl ? Qt::AlignRight : Qt::AlignLeft));
        screenshot(QString::fromLatin1(c.shot));
        // Makes the next round's notify build a new card under the next direction; `card` must not
        // be used after this.
        m_locator.get<AppNoticeCenter>()->remove("box-connection");
    }
}

TEST_F(AppRootViewTest, TheStatePublishersKeepTheirNoticesOverThePages)
{
    becomeReady();
    SyncState refused;
    refused.recorderRejection = RecorderSyncRejection{401, std::nullopt};
    m_sync->state.add(refused);
    ASSERT_TRUE(runUntil([&] { return shows("app-notice-recorder-sync-rejected"); }));
    EXPECT_EQ(item("app-notice-recorder-sync-rejected.message")->property("text").toString(),
              "Die Zavro Box lehnt die Synchronisierung mit diesem Gerät ab. Deine Änderungen "
              "bleiben auf dem Gerät und werden übertragen, sobald die Box sie annimmt oder du "
              "online bist.");
    // A state without a rejection takes the notice away: it follows the state and needs nobody to
    // dismiss it.
    m_sync->state.add(SyncState{});
    ASSERT_TRUE(runUntil([&] { return !shows("app-notice-recorder-sync-rejected"); }));

    // A full budget: its notice leads to the data settings.
    StorageBudget full;
    // 5 times 2 to the power of 30 is 5368709120 bytes, too much for a 32-bit int, so the shift is
    // done on a 64-bit value.
    full.capBytes = std::int64_t{5} << 30;
    // Use equal to the cap already counts as full; nothing has to go over it.
    full.usage.downloadsBytes = *full.capBytes;
    m_budgets->publish(full);
    ASSERT_TRUE(runUntil([&] { return shows("app-notice-storage-budget"); }));
    // Runs the card's tap action by its key, without a mouse event. The location is read right
    // after, so the action has to navigate before it returns.
    m_locator.get<AppNoticeCenter>()->activateTap("storage-budget");
    EXPECT_EQ(m_app->router()->location(), "/settings/data");
}

TEST_F(AppRootViewTest, EveryPageOfTheSettingsOpensFromTheHubAndGoesBackToIt)
{
    becomeReady();
    m_app->router()->push(QStringLiteral("/settings"));
    ASSERT_TRUE(runUntil([&] { return shows("settings.hub"); }));
    EXPECT_FALSE(shows("routing.placeholder_page"));
    const std::pair<const char *, const char *> pages[] = {
        {"settings.hub.appearance_tile", "settings.appearance"},
        {"settings.hub.notifications_tile", "settings.notifications"},
        {"settings.hub.data_tile", "settings.data"},
        {"settings.hub.features_tile", "settings.features"},
        {"settings.hub.entities_tile", "recorder_entity_setup.management"},
        {"settings.hub.storage_tile", "storage.page"},
        {"settings.hub.about_tile", "settings.about"},
    };
    for (const auto &[tile, page] : pages) {
        SCOPED_TRACE(tile);
        // The hub scrolls: the last tiles lie below a small window's edge.
        auto *list = item("settings.page.list");
        auto *target = item(tile);
        ASSERT_TRUE(list && target);
        // Mapped to the list's content and not to the window, so the position does not depend on
        // how far the list is scrolled.
        auto *content = qvariant_cast<QQuickItem *>(list->property("contentItem"));
        const double top = target->mapToItem(content, QPointF(0, 0)).y();
        const double most = list->property("contentHeight").toDouble() - list->height();
        // Brings the tile to 16 below the upper edge, within the scroll range: a tile at 500 in a
        // content of 800 and a list of 600 asks for 484 and gets 200. The inner max keeps the
        // upper bound from falling below 0 when the content is shorter than the list, a case
        // std::clamp does not allow.
        list->setProperty("contentY", std::clamp(top - 16, 0.0, std::max(0.0, most)));
        QTest::qWait(50);
        tapWhenShown(*m_window, QString::fromLatin1(tile));
        ASSERT_TRUE(runUntil([&] { return shows(page); }));
        m_app->router()->pop();
        ASSERT_TRUE(runUntil([&] { return shows("settings.hub"); }));
    }
    // The theme switch reaches the whole App at once, down to the frame of a choice in a row
    // of the page, which no one hands a theme.
    const auto frameOf = [&](const char *key) {
        auto *option = item(key);
        // Each step may find nothing while the page is still being built. The result is then an
        // invalid colour, which equals no theme colour, so a wait goes on instead of crashing.
        auto *background =
            option ? qvariant_cast<QObject *>(option->property("background")) : nullptr;
        auto *border =
            background ? qvariant_cast<QObject *>(background->property("border")) : nullptr;
        return border ? border->property("color").value<QColor>() : QColor();
    };
    // Two themes of the test's own give the expected colours, so the App's theme is not compared
    // with itself.
    AppTheme light;
    AppTheme dark;
    dark.setDark(true);
    // Back from its pages, the hub is as the user left it, scrolled down to the last tile.
    auto *hub = item("settings.page.list");
    ASSERT_TRUE(hub);
    EXPECT_GT(hub->property("contentY").toDouble(), 0);
    // The appearance tile is the first of the hub, so it can be tapped only after scrolling back
    // up.
    hub->setProperty("contentY", 0.0);
    QTest::qWait(50);
    tapWhenShown(*m_window, "settings.hub.appearance_tile");
    // No settings were published, so the App still runs in its dark default. Seeing the dark
    // colour first makes the light one below a real change.
    ASSERT_TRUE(
        runUntil([&] { return frameOf("settings.appearance.theme.light") == dark.primary(); }));
    tapWhenShown(*m_window, "settings.appearance.theme.light");
    EXPECT_TRUE(runUntil([&] { return !m_app->dark(); }));
    EXPECT_TRUE(
        runUntil([&] { return frameOf("settings.appearance.theme.light") == light.primary(); }));
}

TEST_F(AppRootViewTest, TheDeveloperDatabaseTileSavesACopyWhereTheDialogSays)
{
    // The App's database with a row of the test's own, and a dialog that answers with `chosen`.
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const std::filesystem::path appDir = m_locator.get<AppGlobals>()->appDir();
    {
        // Opened without the create flag, so this throws if the App has not made its database. The
        // block closes the connection before the copy is taken.
        SQLite::Database db((appDir / "zavro_db.sqlite").string(), SQLite::OPEN_READWRITE);
        db.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)");
        db.exec("INSERT INTO notes (text) VALUES ('Heimspiel')");
    }
    // Null stands for a cancelled dialog. The target below captures this and `suggested` by
    // reference, so a new value here is the answer to the next click.
    std::optional<std::string> chosen;
    std::vector<std::string> suggested;
    m_locator.registerSingleton(std::make_shared<DatabaseCopyTarget>(
        DatabaseCopyTarget{[&](std::string name) -> QCoro::Task<std::optional<std::string>> {
            suggested.push_back(name);
            std::optional<std::string> answer = chosen;
            co_return answer;
        }}));
    PermissionContext developer;
    developer.userId = "u1";
    developer.debugEnabled = true;
    // The old source is taken out before the new one goes in, and both happen before a page opens,
    // so the about page finds a user with debugging enabled and offers the tile.
    m_locator.unregister<PermissionContextSource>();
    m_locator.registerSingleton<PermissionContextSource>(
        std::make_shared<FixedPermissionContextSource>(developer));
    setLanguageAndTheme(AppLanguage::De, ThemeMode::Light);
    becomeReady();

    const char *tile = "settings.about.share_database_tile";
    const char *subtitle = "settings.about.share_database_tile.subtitle";
    // A missing subtitle gives an empty string, so the checks below fail or wait on instead of
    // reading through null.
    const auto subtitleText = [&] {
        auto *found = item(subtitle);
        return found ? found->property("text").toString() : QString();
    };
    const auto showTile = [&] {
        m_app->router()->go(QStringLiteral("/settings/about"));
        ASSERT_TRUE(runUntil([&] { return shows(tile); }));
        auto *list = item("settings.page.list");
        ASSERT_TRUE(list);
        // The tile lies at the lower end of the page, so the list is scrolled as far as it goes;
        // the max covers a page shorter than the list.
        list->setProperty(
            "contentY", std::max(0.0, list->property("contentHeight").toDouble() - list->height()));
        QTest::qWait(100);
    };
    showTile();
    EXPECT_TRUE(subtitleText().startsWith("Speichert eine Kopie")) << subtitleText().toStdString();

    // Cancelled: nothing written, nothing said.
    click(tile);
    // The suggested name is recorded before the dialog answers, so one entry shows that this click
    // did ask. Otherwise an untouched subtitle could also mean that the click went nowhere.
    ASSERT_TRUE(runUntil([&] { return suggested.size() == 1; }));
    EXPECT_EQ(suggested.front(), "zavro_db.sqlite");
    drawn();
    EXPECT_TRUE(subtitleText().startsWith("Speichert eine Kopie"));
    EXPECT_TRUE(QDir(out.path()).isEmpty());

    // A folder that is not there: the failure is said, and nothing is left.
    chosen = out.filePath("missing/zavro.sqlite").toStdString();
    click(tile);
    // Copying works on real files and not on the manual clock, so this wait gets a longer limit.
    ASSERT_TRUE(runUntil([&] { return subtitleText().contains("nicht gespeichert"); }, 5s));
    // Still empty means that the missing folder was not created on the way either.
    EXPECT_TRUE(QDir(out.path()).isEmpty());

    // Over an older file: the whole copy replaces it, and no temporary file stays beside it.
    chosen = out.filePath("zavro.sqlite").toStdString();
    {
        QFile old(QString::fromStdString(*chosen));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older copy");
    }
    click(tile);
    ASSERT_TRUE(runUntil([&] { return subtitleText().startsWith("Kopie gespeichert: "); }, 5s));
    EXPECT_EQ(subtitleText(), "Kopie gespeichert: " + QString::fromStdString(*chosen));
    // Hidden files are listed too, so a leftover temporary file with a dot in front would be
    // noticed.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"zavro.sqlite"});
    {
        // Opening the copy and reading the test's row shows that it is a whole database with the
        // committed data, and that nothing of the old text is left.
        SQLite::Database copy(*chosen, SQLite::OPEN_READONLY);
        EXPECT_EQ(copy.execAndGet("SELECT text FROM notes").getString(), "Heimspiel");
    }
    screenshot(QStringLiteral("settings_about_database_saved_de_light"));

    // The live file itself is refused: it stays as it was.
    chosen = (appDir / "zavro_db.sqlite").string();
    click(tile);
    // The subtitle last said that a copy was saved, so this text can come only from the refused
    // attempt and not from the earlier failure.
    ASSERT_TRUE(runUntil([&] { return subtitleText().contains("nicht gespeichert"); }, 5s));
    {
        // The live file still opens and still has its one row, so the refusal came before anything
        // was written to it.
        SQLite::Database live(*chosen, SQLite::OPEN_READONLY);
        EXPECT_EQ(live.execAndGet("SELECT count(*) FROM notes").getInt(), 1);
    }
    screenshot(QStringLiteral("settings_about_database_failed_de_light"));

    setLanguageAndTheme(AppLanguage::En, ThemeMode::Dark);
    // A new name, so this round writes a fresh file where the German one replaced an existing
    // file.
    chosen = out.filePath("zavro-en.sqlite").toStdString();
    showTile();
    click(tile);
    ASSERT_TRUE(runUntil([&] { return subtitleText().startsWith("Copy saved: "); }, 5s));
    screenshot(QStringLiteral("settings_about_database_saved_en_dark"));
    chosen.reset();
    // The about page's painted items go before the window does.
    closeTestWindow(m_window);
}
