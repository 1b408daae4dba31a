#include "tests/e2e/demo_app_test.h"

#include "core/log/zavro_logger.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/features/sessions/services/pending_session_deletions.h"
#include "domain/features/settings/settings_repo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <set>
#include <string>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

constexpr const char *accountInboxEntity = "entity_inbox_local";

/// What a signed-in user meets around the account: the session's end, deletions that survive a
/// quit, the shared inbox's refresh, the way back from the profile, and the error reports that
/// leave the App.
class AccountWalkthroughTest : public DemoAppTest
{
protected:
    /// Presses the item and holds it, as a long press does.
    void holdDown(const QString &key)
    {
        auto *target = findItem(*m_window, key);
        ASSERT_TRUE(target && target->isVisible()) << key.toStdString();
        const QPoint centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, centre);
        QTest::qWait(1200);
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, centre);
        QTest::qWait(300);
    }
    /// Drags the team page's grid down by `distance` pixels and lets go.
    void pullGridDown(int distance)
    {
        auto *grid = findItem(*m_window, QStringLiteral("entity.grid"));
        ASSERT_TRUE(grid);
        dragDown(*m_window, *grid, distance);
    }
    std::set<std::string> pendingDeletions()
    {
        std::set<std::string> ids;
        auto subscription = m_locator.get<PendingSessionDeletions>()->watchPending().listen(
            [&](const std::set<std::string> &current) { ids = current; });
        subscription.cancel();
        return ids;
    }
    bool isDeleted(const char *sessionId)
    {
        const auto document =
            runTask(m_locator.get<DocumentRepository>()->getDocument(sessionId), 10s);
        return document.ok() && document.value() &&
               m_locator.get<CrdtMaterializer>()->isDeleted(*document.value());
    }
    /// The cloud's answers about the shared session's share: its snapshot and its status.
    int shareRequests()
    {
        const std::string share =
            std::string("/api/v1/session-shares/") + DemoIds::sharedSessionToken;
        int count = 0;
        for (const auto &request : m_world.cloud().requests())
            count += request.path().rfind(share, 0) == 0 ? 1 : 0;
        return count;
    }
};

} // namespace

TEST_F(AccountWalkthroughTest, WhenTheCloudEndsTheSessionTheAppSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    ASSERT_FALSE(shows(QStringLiteral("app-notice-session-expired")));

    // The sign-in is revoked at the cloud. The next change there is announced to the App, whose
    // pull is refused, and so is the refresh it then tries.
    m_world.endSessions();
    ASSERT_TRUE(m_world.scheduleOnAnotherDevice("session_demo_after_revocation"));
    ASSERT_TRUE(runUntilShown(QStringLiteral("app-notice-session-expired"), 30s))
        << "the App did not tell the user that the session ended";
    const auto auth = m_locator.get<AuthStateRepository>();
    EXPECT_TRUE(runUntil([&] { return !auth->current(); }, 10s)) << "the session stays";
    screenshot(QStringLiteral("account_01_session_expired"));
    // The same notice in English.
    auto settings = m_locator.get<SettingsRepo>();
    auto english = settings->current();
    english.language = AppLanguage::En;
    ASSERT_TRUE(runTask(settings->updateSettings(english)).ok());
    ASSERT_TRUE(runUntil([&] { return m_app->language() == QStringLiteral("en"); }, 5s));
    EXPECT_TRUE(runUntilShown(QStringLiteral("app-notice-session-expired"), 5s));
    screenshot(QStringLiteral("account_01b_session_expired_en"));
}

TEST_F(AccountWalkthroughTest, ASessionDeletedTwoSecondsBeforeQuittingIsGoneAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();

    // The coach deletes the derby from the team page: the deletion waits out its undo time.
    const auto card = QStringLiteral("entity.grid.session_card.") + DemoIds::twoCameraSession;
    ASSERT_TRUE(runUntilShown(card, 10s)) << "the team page shows no derby";
    ASSERT_NO_FATAL_FAILURE(holdDown(card));
    tapWhenShown(*m_window, QStringLiteral("entity.session_actions.delete_tile"), 5s);
    tapWhenShown(*m_window, QStringLiteral("session.deletion_dialog.confirm_button"), 5s);
    ASSERT_TRUE(runUntil(
        [&] { return pendingDeletions() == std::set<std::string>{DemoIds::twoCameraSession}; },
        5s));
    screenshot(QStringLiteral("account_02_session_deleted"));

    // Two seconds later the App is quit, long before the undo time is over.
    QTest::qWait(2000);
    ASSERT_EQ(pendingDeletions(), std::set<std::string>{DemoIds::twoCameraSession});
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    ASSERT_TRUE(runUntil([&] { return pendingDeletions().empty(); }, 5s))
        << "the quit did not wait for the deletion";
    quitApp();

    // Started again on the same profile: still signed in, and the derby stays gone.
    ASSERT_NO_FATAL_FAILURE(startApp({.withDownloadedCopy = false}));
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_TRUE(isDeleted(DemoIds::twoCameraSession));
    const auto auth = m_locator.get<AuthStateRepository>();
    ASSERT_TRUE(runUntil([&] { return auth->current().has_value(); }, 10s)) << "signed out";
    m_app->router()->go(QString::fromStdString(EntityRoute{DemoIds::firstTeam}.location()));
    ASSERT_TRUE(atLocation(EntityRoute{DemoIds::firstTeam}.location(), 10s))
        << m_app->router()->location().toStdString();
    // The team's other sessions are listed, the derby not.
    ASSERT_TRUE(
        runUntilShown(QStringLiteral("entity.grid.session_card.") + DemoIds::liveSession, 10s));
    answerTheLiveDownloadQuestion();
    QTest::qWait(1000);
    EXPECT_FALSE(shows(card)) << "the deleted derby is back on the team page";
    screenshot(QStringLiteral("account_03_after_restart"));
}

TEST_F(AccountWalkthroughTest, PullingSharedWithMeDownAsksTheCloudForItsShares)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();

    // Another club's session arrives through its share link and lands in "Geteilt mit mir".
    m_links->arrive(QString::fromStdString(m_config.landingBaseUrl).replace("http:", "https:") +
                    QStringLiteral("/share/session?v=1&share=") + DemoIds::sharedSessionToken);
    // The landing page imports it and opens it from the inbox.
    ASSERT_TRUE(runUntil(
        [&] { return m_app->router()->location().contains(QLatin1String(accountInboxEntity)); },
        15s))
        << m_app->router()->location().toStdString();
    screenshot(QStringLiteral("account_04_shared_session_opened"));
    m_app->router()->go(QString::fromStdString(EntityRoute{accountInboxEntity}.location()));
    ASSERT_TRUE(runUntilShown(QStringLiteral("entity.grid"), 10s))
        << m_app->router()->location().toStdString();
    // The import and its first look at the share are over.
    auto quiet = [&, seen = -1, since = std::chrono::steady_clock::now()]() mutable {
        const auto now = std::chrono::steady_clock::now();
        if (shareRequests() != seen) {
            seen = shareRequests();
            since = now;
        }
        return now - since > 1500ms;
    };
    ASSERT_TRUE(runUntil(quiet, 15s));
    screenshot(QStringLiteral("account_05_shared_with_me"));

    const int before = shareRequests();
    ASSERT_NO_FATAL_FAILURE(pullGridDown(200));
    EXPECT_TRUE(runUntil([&] { return shareRequests() > before; }, 10s))
        << "the pull did not ask the cloud";
    screenshot(QStringLiteral("account_06_shared_with_me_refreshed"));
}

TEST_F(AccountWalkthroughTest, TheProfilesBackButtonReturnsHome)
{
    ASSERT_NO_FATAL_FAILURE(settle());
    ASSERT_EQ(m_app->router()->location(), "/home");
    // The home page opens the profile in place of itself.
    m_app->router()->go(QString::fromStdString(MyProfileRoute{}.location()));
    ASSERT_TRUE(runUntilShown(QStringLiteral("my_profile.back_button"), 10s));
    screenshot(QStringLiteral("account_07_profile"));
    tapWhenShown(*m_window, QStringLiteral("my_profile.back_button"), 5s);
    EXPECT_TRUE(atLocation(HomeRoute{}.location(), 5s))
        << m_app->router()->location().toStdString();
    screenshot(QStringLiteral("account_08_back_home"));
}

TEST_F(AccountWalkthroughTest, AnErrorLoggedAtErrorLevelReachesTheReportEndpointRedacted)
{
    // The program's own start-up, with the report address of the settings.
    quitApp();
    ASSERT_NO_FATAL_FAILURE(startApp({.guarded = true}));
    ASSERT_NO_FATAL_FAILURE(settle());
    const ZavroLogger log("UploadProbe");
    log.error("upload failed password=hunter2 for "
              "https://cdn.example/v.m3u8?token=abcdef123456 with Bearer "
              "eyJhbGciOiJIUzI1NiJ9.e30.c2lnbmF0dXJl");
    const auto &reports = m_world.errorReports();
    const auto reported = [&] {
        for (const auto &report : m_world.errorReports().reports())
            if (report.value("message", "").find("upload failed") != std::string::npos)
                return true;
        return false;
    };
    ASSERT_TRUE(runUntil(reported, 15s)) << "no report reached the endpoint";
    for (const auto &report : reports.reports()) {
        if (report.value("message", "").find("upload failed") == std::string::npos)
            continue;
        EXPECT_EQ(report.value("level", ""), "error");
        const auto text = report.dump();
        for (const char *secret : {"hunter2", "abcdef123456", "c2lnbmF0dXJl"})
            EXPECT_EQ(text.find(secret), std::string::npos) << secret << " left the App";
    }
    screenshot(QStringLiteral("account_09_error_reported"));
}
