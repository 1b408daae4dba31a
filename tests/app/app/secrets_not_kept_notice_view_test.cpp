#include "tests/app/di/registered_app_test.h"

#include "app/app/app.h"
#include "app/app/splash_gate.h"
#include "app/routing/app_router_controller.h"
#include "app/shared/channels/method_channel.h"
#include "data/services/media_server/media_server_impl.h"
#include "domain/features/settings/settings_repo.h"
#include "tests/support/quick_items.h"
#include "tests/support/test_window.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

constexpr const char *secretsNoticeKey = "app-notice-secrets-not-kept";

/// The App started over its real registration, more than once over the same directory and
/// preferences, as on a device that is restarted.
class SecretsNotKeptNoticeViewTest : public RegisteredAppTest
{
protected:
    /// One run of the program: its services, its App and the window of its root view.
    struct Run
    {
        ServiceLocator locator;
        MethodChannelRegistry channels;
        std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
        QQmlEngine engine;
        App *app = nullptr;
        std::unique_ptr<QQuickWindow> window;
    };

    void SetUp() override { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }
    void TearDown() override { stop(); }

    /// Starts the program and waits until its first page is up.
    void start()
    {
        stop();
        m_run = std::make_unique<Run>();
        auto &run = *m_run;
        run.locator.registerSingleton(
            std::make_shared<MediaServerPortRange>(MediaServerPortRange{freeLoopbackPort(), 1}));
        initialise(run.locator);
        ASSERT_FALSE(HasFatalFailure());
        run.engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        run.app =
            App::run(run.engine, run.locator, AppHostHooks{&run.channels, {}, {}, run.timers, {}});
        ASSERT_NE(run.app, nullptr);
        run.window = createAppRootWindow(run.engine, QStringLiteral("SecretsNoticeHost"), 900, 600);
        ASSERT_TRUE(run.window);
        run.timers->advance(SplashGate::settleTimeout);
        ASSERT_TRUE(runUntil([&] { return run.app->splash()->overlayGone(); }));
        ASSERT_EQ(run.app->router()->location(), "/home");
    }
    void stop()
    {
        if (!m_run)
            return;
        closeTestWindow(m_run->window);
        if (m_run->app)
            m_run->app->dispose();
        QTest::qWait(100);
        m_run.reset();
    }
    /// A Secret Service whose keyring prompt was cancelled: every write is refused, and the App
    /// falls back to a store of this run only.
    void refuseSecrets()
    {
        m_secrets->failWritesWith(
            Failure::permissionDenied("Cannot write a key in the secure store: prompt dismissed"));
    }
    void speak(AppLanguage language)
    {
        const auto settings = m_run->locator.get<SettingsRepo>();
        auto changed = settings->current();
        changed.language = language;
        ASSERT_TRUE(runTask(settings->updateSettings(changed)).ok());
    }
    bool showsNotice() const
    {
        const auto *found = findItem(*m_run->window, QString::fromLatin1(secretsNoticeKey));
        return found && found->isVisible();
    }
    QString noticeText(const char *part) const
    {
        const auto *found =
            findItem(*m_run->window, QString::fromLatin1(secretsNoticeKey) + "." + part);
        return found ? found->property("text").toString() : QString();
    }

    std::unique_ptr<Run> m_run;
};

} // namespace

TEST_F(SecretsNotKeptNoticeViewTest, ADeviceWithoutKeyringSaysOnceThatTheSignInIsNotKept)
{
    refuseSecrets();
    start();
    ASSERT_TRUE(runUntil([&] { return showsNotice(); }));
    EXPECT_EQ(noticeText("title"), QString::fromUtf8("Anmeldung wird nicht gespeichert"));
    EXPECT_EQ(noticeText("message"),
              QString::fromUtf8("Dieses Gerät hat keinen Schlüsselbund für Anmeldedaten. Du musst "
                                "dich bei jedem Start von Zavro erneut anmelden."));
    QTest::qWait(300);
    EXPECT_TRUE(saveScreenshot(*m_run->window, QStringLiteral("secrets_not_kept_notice_de")));

    // The next start on the same device knows it was said.
    start();
    QTest::qWait(500);
    EXPECT_FALSE(showsNotice());
}

TEST_F(SecretsNotKeptNoticeViewTest, AWorkingKeychainRaisesNoNoticeAndALaterRefusalSpeaksEnglish)
{
    start();
    QTest::qWait(500);
    EXPECT_FALSE(showsNotice());
    speak(AppLanguage::En);

    // The same device after its keyring stopped answering.
    refuseSecrets();
    start();
    ASSERT_TRUE(runUntil([&] { return showsNotice(); }));
    EXPECT_EQ(noticeText("title"), QStringLiteral("Sign-in will not be kept"));
    EXPECT_EQ(noticeText("message"),
              QStringLiteral("This device has no keyring for sign-in data. You will need to sign "
                             "in again each time Zavro starts."));
    QTest::qWait(300);
    EXPECT_TRUE(saveScreenshot(*m_run->window, QStringLiteral("secrets_not_kept_notice_en")));
}
