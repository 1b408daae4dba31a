/*
 * Runs the whole App in a real window on an empty profile and checks what a signed-out user sees
 * and can reach. SetUp fakes the box discovery and gives the App a manual timer source, so the
 * splash and grace periods pass when a test advances m_timers, not by waiting. Tests then click
 * items by key, or drive the router and the services from m_locator, and use runUntil until the
 * page has followed. Those that do not follow the search for a box begin with becomeReady().
 */
#include "tests/app/di/registered_app_test.h"

#include "app/app/app.h"
#include "app/app/splash_gate.h"
#include "app/features/account/account_sheets.h"
#include "app/features/changelog/whats_new_dialog_model.h"
#include "app/routing/app_router_controller.h"
#include "app/shared/channels/method_channel.h"
#include "app/shared/views/gates/debug_unlock_controller.h"
#include "data/repositories/account/parked_account_repository.h"
#include "data/services/media_server/media_server_impl.h"
#include "data/services/zavro_db/account_local_state_store.h"
#include "domain/features/account/session_expired_notifier.h"
#include "domain/features/settings/settings_repo.h"
#include "tests/fakes/fake_box_discovery.h"
#include "tests/support/quick_items.h"
#include "tests/support/service_replacements.h"
#include "tests/support/test_artifacts.h"

#include <QDir>
#include <QHostAddress>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTcpServer>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// The App as a new user first meets it: every real registration over an empty application
/// directory, no account, and a network on which no box answers.
class FreshProfileViewTest : public RegisteredAppTest
{
protected:
    void SetUp() override
    {
        // Qt takes the graphics API only before the first window is created; the software renderer
        // needs no GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        ServiceReplacements::replace<BoxDiscoverySource>(m_locator, m_discovery);
        QTcpServer probe;
        // Port 0 lets the system choose a free port. It has to be read before close(), which frees
        // it for the media server.
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const auto port = probe.serverPort();
        probe.close();
        m_locator.registerSingleton(
            std::make_shared<MediaServerPortRange>(MediaServerPortRange{port, 1}));
        initialise(m_locator);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        m_app = App::run(m_engine, m_locator, AppHostHooks{&m_channels, {}, {}, m_timers, {}});
        ASSERT_NE(m_app, nullptr);
        QQmlComponent component(&m_engine);
        // The QML is given inline. The URL serves as its base and as the name in error messages;
        // no file is read from it.
        component.setData(
            "import QtQuick\nimport Zavro\n"
            "Window { width: 900; height: 600; visible: true\n"
            "  AppRoot { anchors.fill: parent } }",
            QUrl::fromLocalFile(QDir(testArtifactsDir()).filePath("FreshProfileHost.qml")));
        // create() hands ownership to the caller, hence the unique_ptr. If the QML fails to load,
        // the cast yields null and the assertion below prints the component's errors.
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(m_window) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void TearDown() override
    {
        // The window closes before the App is disposed, so no page is on screen while the App
        // shuts down.
        closeTestWindow(m_window);
        // TearDown also runs when an assertion in SetUp failed, and then m_app may still be null.
        if (m_app)
            m_app->dispose();
        QTest::qWait(100);
    }
    // False for a missing item as well as for a hidden one, so it can be polled while a page is
    // still being built. An item under a hidden parent counts as hidden too.
    bool shows(const char *key) const
    {
        const auto *found = findItem(*m_window, QString::fromLatin1(key));
        return found && found->isVisible();
    }
    // Brings the App past the splash to the home page without any answer from discovery. A failed
    // ASSERT here leaves only this helper, not the test that called it, unless the caller wraps it
    // in ASSERT_NO_FATAL_FAILURE.
    void becomeReady()
    {
        m_timers->advance(SplashGate::settleTimeout);
        ASSERT_TRUE(runUntil([&] { return m_app->splash()->overlayGone(); }));
        ASSERT_EQ(m_app->router()->location(), "/home");
    }
    // Writes the parked account straight into the local store, then waits until the repository
    // reports the same value. Without that wait a test could act before the App knows of the
    // account.
    void park(std::int64_t unsyncedChanges)
    {
        ParkedAccount parked{"user_a", "ann@example.test", unsyncedChanges};
        ASSERT_TRUE(
            runTask(m_locator.get<AccountLocalStateStore>()->writeParkedAccount(parked)).ok());
        const auto repository = m_locator.get<ParkedAccountRepository>();
        ASSERT_TRUE(runUntil([&] { return repository->current() == parked; }));
    }
    void speak(AppLanguage language)
    {
        const auto settings = m_locator.get<SettingsRepo>();
        // Starts from a copy of the current settings, so the update changes the language and keeps
        // the rest.
        auto changed = settings->current();
        changed.language = language;
        ASSERT_TRUE(runTask(settings->updateSettings(changed)).ok());
        ASSERT_TRUE(runUntil([&] { return settings->current().language == language; }));
    }
    // Does not wait for the item: callers first make sure with shows() that it is there, or the
    // click fails with its key.
    void click(const char *key)
    {
        auto *target = findItem(*m_window, QString::fromLatin1(key));
        ASSERT_TRUE(target && target->isVisible()) << key;
        clickCentre(*m_window, *target);
    }
    // A missing item gives an empty string, so a comparison with the expected text fails instead
    // of crashing.
    QString textOf(const char *key) const
    {
        const auto *found = findItem(*m_window, QString::fromLatin1(key));
        return found ? found->property("text").toString() : QString();
    }

    std::shared_ptr<FakeBoxDiscovery> m_discovery = std::make_shared<FakeBoxDiscovery>();
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    ServiceLocator m_locator;
    MethodChannelRegistry m_channels;
    QQmlEngine m_engine;
    // Not deleted here; TearDown calls dispose() on it.
    App *m_app = nullptr;
    // Declared last and so destroyed first: QML objects must not outlive the engine that made
    // them.
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

TEST_F(FreshProfileViewTest, ANewUserSeesTheConnectingBodyThenNoGamesWithSignInAndInvitation)
{
    // Discovery has not answered yet: the start waits for it, then the home page connects.
    m_timers->advance(SplashGate::settleTimeout);
    ASSERT_TRUE(runUntil([&] { return m_app->splash()->overlayGone(); }));
    EXPECT_EQ(m_app->router()->location(), "/home");
    ASSERT_TRUE(runUntil([&] { return shows("home.no_entities_connecting_indicator"); }));
    QTest::qWait(100);
    EXPECT_TRUE(saveScreenshot(*m_window, QStringLiteral("fresh_profile_connecting_de")));

    // A round finds no box: the connecting body stays for the rest of the 12 s grace.
    m_discovery->lost(DirectProbeOutcome::Failed);
    QTest::qWait(100);
    // The 100 ms were real time and did not move the manual timers, so the grace is still running.
    EXPECT_TRUE(shows("home.connecting_body"));
    // A full 12 s covers whatever is left of the grace, and passes without real waiting.
    m_timers->advance(12s);
    ASSERT_TRUE(runUntil([&] { return shows("home.no_entities_body"); }));
    EXPECT_TRUE(shows("home.no_entities_sign_in_button"));
    EXPECT_TRUE(shows("home.no_entities_invite_code_button"));
    EXPECT_EQ(m_app->router()->location(), "/home");
    QTest::qWait(100);
    EXPECT_TRUE(saveScreenshot(*m_window, QStringLiteral("fresh_profile_no_games_de")));
}

TEST_F(FreshProfileViewTest, SignInFromTheHomePageOpensTheAccountSheetOverTheApp)
{
    m_timers->advance(SplashGate::settleTimeout);
    ASSERT_TRUE(runUntil([&] { return m_app->splash()->overlayGone(); }));
    // The sign-in button belongs to the body that follows the connecting one, so the round must
    // fail and the grace run out before it shows.
    m_discovery->lost(DirectProbeOutcome::Failed);
    m_timers->advance(12s);
    ASSERT_TRUE(runUntil([&] { return shows("home.no_entities_sign_in_button"); }));
    auto *signIn = findItem(*m_window, QStringLiteral("home.no_entities_sign_in_button"));
    ASSERT_NE(signIn, nullptr);
    clickCentre(*m_window, *signIn);
    ASSERT_TRUE(runUntil([&] { return shows("login.account_sheet"); }));
    EXPECT_TRUE(shows("login.account_sheet.forgot_password_link")) << "opens on sign-in";
    EXPECT_FALSE(shows("login.account_sheet.display_name_field"));
    QTest::qWait(250);
    EXPECT_TRUE(saveScreenshot(*m_window, QStringLiteral("fresh_profile_account_sheet_de")));

    // The legal documents open over the sheet, which steps aside until they are gone.
    m_app->accountSheets()->openLegalDocument(QStringLiteral("privacy"));
    ASSERT_TRUE(runUntil([&] { return shows("legal.document.page"); }));
    EXPECT_EQ(m_app->router()->location(), "/settings/legal/privacy");
    // The sheet is hidden, not closed: after pop() it has to come back without another click on
    // the sign-in button.
    EXPECT_FALSE(shows("login.account_sheet"));
    m_app->router()->pop();
    ASSERT_TRUE(runUntil([&] { return shows("login.account_sheet"); }));

    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    // Checks the sheet's model rather than the item, so a sheet that was merely hidden would not
    // pass.
    ASSERT_TRUE(runUntil([&] { return m_app->accountSheets()->accountSheet() == nullptr; }));
}

TEST_F(FreshProfileViewTest, ASessionTheCloudEndsShowsTheNoticeWithTheParkedChanges)
{
    becomeReady();
    // Parked before the signal, so that the notice finds the count: park(5) gives the 5 in the
    // text below.
    park(5);
    // The registered notifier is the one the cloud's and the box's refusals signal.
    m_locator.get<SessionExpiredNotifier>()->signal();
    ASSERT_TRUE(runUntil([&] { return shows("app-notice-session-expired"); }));
    EXPECT_EQ(textOf("app-notice-session-expired.message"),
              QString::fromUtf8("Sitzung abgelaufen — 5 nicht hochgeladene Änderungen bleiben auf "
                                "diesem Gerät. Melde dich erneut an, um sie hochzuladen."));
    QTest::qWait(300);
    EXPECT_TRUE(saveScreenshot(*m_window, QStringLiteral("session_expired_notice_de")));
}

TEST_F(FreshProfileViewTest, ASessionTheCloudEndsWithoutAParkedAccountAsksToSignInAgain)
{
    becomeReady();
    // The language is switched before the signal, so the notice is already raised in English. With
    // nothing parked, its text names no changes.
    speak(AppLanguage::En);
    m_locator.get<SessionExpiredNotifier>()->signal();
    ASSERT_TRUE(runUntil([&] { return shows("app-notice-session-expired"); }));
    EXPECT_EQ(textOf("app-notice-session-expired.message"),
              QString::fromUtf8("Session expired — please sign in again."));
    QTest::qWait(300);
    EXPECT_TRUE(saveScreenshot(*m_window, QStringLiteral("session_expired_notice_en")));
    // The notice's action opens the sign-in.
    click("app-notice-session-expired.action");
    EXPECT_TRUE(runUntil([&] { return shows("login.account_sheet"); }));
}

TEST_F(FreshProfileViewTest, AParkedAccountSendsASignedOutUserFromItsTeamPagesHome)
{
    becomeReady();
    // The inbox workspace lists no team the state would have to know: only the parked account
    // decides.
    const QString inbox = QStringLiteral("/home/scene-container/inbox");
    m_app->router()->go(inbox);
    // Proves that the page is open to a signed-out user as long as nothing is parked; otherwise
    // the redirect below would show nothing.
    ASSERT_EQ(m_app->router()->location(), inbox);
    park(2);
    EXPECT_TRUE(runUntil([&] { return m_app->router()->location() == "/home"; }))
        << "the parked account takes the page away at once";
    m_app->router()->go(inbox);
    // Checked without a wait, unlike the redirect above: here go() itself has to end on the home
    // page.
    EXPECT_EQ(m_app->router()->location(), "/home");
}

TEST_F(FreshProfileViewTest, TheProfilesBackButtonReturnsHome)
{
    becomeReady();
    m_app->router()->go(QStringLiteral("/me/profile"));
    ASSERT_TRUE(runUntil([&] { return shows("my_profile.back_button"); }));
    QTest::qWait(100);
    click("my_profile.back_button");
    EXPECT_TRUE(runUntil([&] { return m_app->router()->location() == "/home"; }))
        << m_app->router()->location().toStdString();
}

TEST_F(FreshProfileViewTest, TheHomePageHasTheLogoWithItsTapSeriesAndTheAccountMenu)
{
    becomeReady();
    ASSERT_TRUE(runUntil([&] { return shows("home.app_bar.logo"); }));
    ASSERT_TRUE(shows("home.app_bar.user_menu"));
    const auto settings = m_locator.get<SettingsRepo>();
    // The test compares with the value before the taps, so it holds whatever the default is.
    const bool debugBefore = settings->current().debugEnabled;
    for (int tap = 0; tap < DebugUnlockController::tapsToSwitch; ++tap)
        click("home.app_bar.logo");
    EXPECT_TRUE(runUntil([&] { return settings->current().debugEnabled != debugBefore; }))
        << "seven taps on the logo switch the diagnostic mode";

    struct Case
    {
        AppLanguage language;
        const char *screenshot;
    };
    for (const auto &c :
         {Case{AppLanguage::De, "home_user_menu_de"}, Case{AppLanguage::En, "home_user_menu_en"}}) {
        SCOPED_TRACE(c.screenshot);
        // Set while the menu is closed, so that it opens in the language of the screenshot.
        speak(c.language);
        click("shared.user_menu.trigger");
        ASSERT_TRUE(runUntil([&] { return shows("shared.user_menu.sign_in_item"); }));
        EXPECT_TRUE(shows("shared.user_menu.settings_item"));
        QTest::qWait(300);
        EXPECT_TRUE(saveScreenshot(*m_window, QString::fromLatin1(c.screenshot)));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        // The menu must be gone before the next pass, whose click on the trigger is meant to open
        // it, not to meet an open one.
        ASSERT_TRUE(runUntil([&] { return !shows("shared.user_menu.sign_in_item"); }));
    }
    // Settings are reached from home without a team.
    click("shared.user_menu.trigger");
    ASSERT_TRUE(runUntil([&] { return shows("shared.user_menu.settings_item"); }));
    QTest::qWait(200);
    click("shared.user_menu.settings_item");
    EXPECT_TRUE(runUntil([&] { return m_app->router()->location() == "/settings"; }))
        << m_app->router()->location().toStdString();
}

TEST_F(FreshProfileViewTest, TheHomePagesInvitationButtonOpensTheCodeSheetOverTheApp)
{
    m_timers->advance(SplashGate::settleTimeout);
    ASSERT_TRUE(runUntil([&] { return m_app->splash()->overlayGone(); }));
    m_discovery->lost(DirectProbeOutcome::Failed);
    m_timers->advance(12s);
    ASSERT_TRUE(runUntil([&] { return shows("home.no_entities_invite_code_button"); }));
    // Makes sure the sheet is not there beforehand, so the field found below is owed to the click.
    EXPECT_FALSE(shows("roster_claim.invite_code.sheet"));
    click("home.no_entities_invite_code_button");
    EXPECT_TRUE(runUntil([&] { return shows("roster_claim.invite_code.field"); }));
}

TEST_F(FreshProfileViewTest, TheReleaseNotesShowInADialogTheAppBuildsForThemAndDropsWhenClosed)
{
    ASSERT_NO_FATAL_FAILURE(becomeReady());
    EXPECT_EQ(m_app->whatsNewDialog(), nullptr) << "no notes, no dialog";
    const ChangelogEntry notes{.version = "2.5.0", .bodyDe = "Neu: Funk", .bodyEn = "New: voice"};
    // The task is kept and not awaited yet: it ends when the dialog is closed, so awaiting it
    // before the click would wait for a dialog nobody closes.
    auto presenting = m_locator.get<WhatsNewPresenter>()->present(notes, "2.5.0");
    ASSERT_TRUE(runUntil([&] { return shows("changelog.dialog.close_button"); }));
    ASSERT_NE(m_app->whatsNewDialog(), nullptr);
    EXPECT_EQ(m_app->whatsNewDialog()->version(), "2.5.0");
    click("changelog.dialog.close_button");
    EXPECT_TRUE(runTask(std::move(presenting))) << "shown and closed";
    // By the time the task has ended the model must be gone already; the item may take a few more
    // turns of the event loop, hence the runUntil below.
    EXPECT_EQ(m_app->whatsNewDialog(), nullptr);
    EXPECT_TRUE(runUntil([&] { return !shows("changelog.dialog.close_button"); }));

    // A second showing gets a dialog of its own.
    auto again = m_locator.get<WhatsNewPresenter>()->present(notes, "2.5.1");
    ASSERT_TRUE(runUntil([&] { return shows("changelog.dialog.close_button"); }));
    // The version comes from the second argument, not from the notes: they still say 2.5.0 while
    // the dialog has to report 2.5.1.
    EXPECT_EQ(m_app->whatsNewDialog()->version(), "2.5.1");
    click("changelog.dialog.close_button");
    EXPECT_TRUE(runTask(std::move(again)));
}
