#pragma once

#include "app/features/box_auth/box_admin_auth_controller.h"
#include "tests/fakes/demo_world/demo_world.h"

#include "app/app/app.h"
#include "app/app/splash_gate.h"
#include "app/bootstrap/app_init.h"
#include "app/bootstrap/bootstrap.h"
#include "app/di/box_registration.h"
#include "app/di/init_environment.h"
#include "app/routing/app_route.h"
#include "app/routing/app_router_controller.h"
#include "app/shared/channels/method_channel.h"
#include "core/async/timer_source.h"
#include "core/config/app_config.h"
#include "core/config/loopback_host.h"
#include "core/config/source_globals.h"
#include "core/locator/service_locator.h"
#include "core/platform/in_memory_key_value_store.h"
#include "core/platform/in_memory_secure_store.h"
#include "data/repositories/box/box_discovery_source.h"
#include "data/repositories/box/recorder_discovery.h"
#include "data/repositories/box/trusted_recorder_store.h"
#include "data/services/media_server/media_server_impl.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/media/media_server.h"
#include "tests/e2e/scratch_profile.h"
#include "tests/fakes/fake_app_link_source.h"
#include "tests/fakes/fake_connectivity_source.h"
#include "tests/fakes/fake_dns_sd.h"
#include "tests/fakes/fake_presentation_service.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/service_replacements.h"
#include "tests/support/test_window.h"
#include "tests/support/voice_without_host.h"
#include "video_player/facility/mpv_facility.h"
#include "video_player/lifecycle/qt_app_lifecycle.h"
#include "video_player/video_player_library.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace zavro::test {

using namespace std::chrono_literals;

/// The whole App on one machine: the demo world's peers in this process, the App's real
/// registrations over a database on disk, the real media server and libmpv without video output,
/// and its root view offscreen. One profile (folder, stores) for the whole test, so that the App
/// can be quit and started again on it.
class DemoAppTest : public testing::Test
{
protected:
    /// A test that needs the box foreign to the club asks for it here.
    explicit DemoAppTest(DemoWorldOptions world = {})
        : m_ownWorld(std::make_unique<DemoWorld>(ZAVRO_FIXTURES_DIR, world)), m_world(*m_ownWorld)
    {}
    /// Another device beside a test's App: its own profile, stores and window, against that
    /// test's world, which outlives it.
    explicit DemoAppTest(DemoWorld &world) : m_world(world) {}

    /// How a start of the App goes.
    struct Start
    {
        /// Through the program's guarded start-up (log writer, error reporting from the
        /// settings' report address) instead of the initialisation alone.
        bool guarded = false;
        /// Seeds the downloaded session's copy into the download folder, as a finished
        /// download leaves it.
        bool withDownloadedCopy = true;
        /// Pins the club's box in the device's secure store, as this device's earlier pairing
        /// with it left it (a foreign box is never pinned).
        bool withPinnedBox = true;
        /// The operating system reports no network connection.
        bool offline = false;
    };

    void SetUp() override
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        ASSERT_TRUE(m_dir.isValid());
        const auto settingsFile = m_dir.filePath(QStringLiteral("demo.env"));
        QString error;
        ASSERT_TRUE(m_world.writeSettings(settingsFile, &error)) << error.toStdString();
        m_settings = readSettings(settingsFile);
        ASSERT_EQ(m_settings, m_world.settings());
        auto config =
            AppConfig::fromEnvironment([&](const char *name) -> std::optional<std::string> {
                const auto found = m_settings.find(name);
                return found == m_settings.end() ? std::nullopt : std::optional(found->second);
            });
        ASSERT_TRUE(config.ok()) << config.failure().toString();
        m_config = config.value();
        EXPECT_EQ(m_config.apiBaseUrl, m_world.cloud().baseUrl());
        // Every peer the App asks by itself is on this machine: no host name of a real service
        // reaches the system's resolver from a test.
        for (const auto *url :
             {&m_config.apiBaseUrl, &m_config.identityBaseUrl, &m_config.objectStorageBaseUrl,
              &m_config.shortLinkBaseUrl, &m_config.landingBaseUrl, &m_config.releaseManifestUrl})
            EXPECT_TRUE(isLoopbackHost(QUrl(QString::fromStdString(*url)).host())) << *url;
        ASSERT_NO_FATAL_FAILURE(startApp({}));
    }

    void TearDown() override
    {
        quitApp();
        // After a failure, what the App asked of the cloud, each path once: a step that waits
        // for the cloud often waits for an answer the demo world does not give.
        if (::testing::Test::HasFailure())
            for (const auto &request : m_world.cloud().requests())
                if (m_asked.insert(request.method + " " + request.path()).second)
                    std::cout << "  cloud request: " << request.method << " " << request.target
                              << "\n";
    }

    /// Starts the App on the profile, as the program does after its start-up.
    void startApp(Start start)
    {
        m_locator.reset();
        m_engine = std::make_unique<QQmlEngine>();
        m_channels = std::make_unique<MethodChannelRegistry>();
        m_links = std::make_shared<FakeAppLinkSource>();
        try {
            auto facility =
                std::make_shared<MpvFacility>(MpvFacilityConfig{"null", "null", "v", {}});
            facility->createPlayer();
            // Only the facility is the test's: the players follow the App's own lifecycle, which
            // the App tells when its window is minimised and restored.
            ServiceReplacements::replaceLazy<VideoPlayerLibrary>(m_locator, [this, facility] {
                return std::make_shared<VideoPlayerLibrary>(facility,
                                                            m_locator.get<QtAppLifecycle>());
            });
        } catch (const std::exception &failure) {
            GTEST_SKIP() << "libmpv cannot play here: " << failure.what();
        }
        // The host registers its external displays and voice channels; the demo App runs without
        // the host. Its voice is the App's own, kept to a test tone and the loopback address.
        ServiceReplacements::replace<PresentationService>(
            m_locator, std::make_shared<FakePresentationService>());
        registerVoiceWithoutHost(m_locator, *m_channels);
        // The demo box is found as a DNS-SD service that a scripted browser reports; no packet
        // leaves the process, and no other way of looking for a box is tried.
        ServiceReplacements::replace<BonjourScanner>(
            m_locator, std::make_shared<DnsSdRecorderScanner>(
                           ScriptedDnsSd::factory({ScriptedDnsSd::service("Demo box", {"127.0.0.1"},
                                                                          m_world.box().port())}),
                           qtTimerSource(), 200ms));
        if (start.offline)
            ServiceReplacements::replace<ConnectivitySource>(
                m_locator,
                std::make_shared<FakeConnectivitySource>(std::vector{ConnectionKind::None}));
        const auto port = freeLoopbackPort();
        ASSERT_NE(port, 0);
        m_locator.registerSingleton(
            std::make_shared<MediaServerPortRange>(MediaServerPortRange{port, 1}));

        if (start.withPinnedBox && !m_world.options().foreignBox) {
            // Written to the device's secure store before the App reads it at start-up.
            TrustedRecorderStore pairing(*m_secrets);
            const auto pinned = runTask(pairing.pin(
                m_world.box().recorderId(),
                TrustedRecorder{RecorderVerification::Pairing, m_world.box().baseUrl(), {}}));
            ASSERT_TRUE(pinned.ok()) << pinned.failure().toString();
        }
        if (start.guarded) {
            ASSERT_NO_FATAL_FAILURE(startGuarded());
        } else {
            m_locator.registerSingleton(std::make_shared<AppConfig>(m_config));
            const auto started = runTask(initDependencies(m_locator, environment()), slowStep);
            ASSERT_TRUE(started.ok()) << started.failure().message().value_or("");
        }

        if (start.withDownloadedCopy) {
            std::string copyError;
            ASSERT_TRUE(m_world.writeDownloadedCopy(
                m_locator.get<SourceGlobals>()->mediaDownloadDir(), &copyError))
                << copyError;
        }

        m_engine->addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        m_app =
            App::run(*m_engine, m_locator,
                     AppHostHooks{m_channels.get(), {}, {}, m_timers, {}, {.links = appLinks()}});
        ASSERT_NE(m_app, nullptr);
        m_window = createAppRootWindow(*m_engine, QStringLiteral("DemoHost"), 1280, 800);
        ASSERT_TRUE(m_window);
    }

    /// Closes the window and lets the App and its services go, as the program's end does; the
    /// profile stays.
    void quitApp()
    {
        // The pages go before the window, with time for the renderer to free their textures:
        // a walk may leave a playing workspace behind.
        if (m_window) {
            for (auto *child : m_window->contentItem()->childItems())
                child->deleteLater();
            QTest::qWait(600);
        }
        closeTestWindow(m_window);
        if (m_app)
            m_app->dispose();
        m_app = nullptr;
        QTest::qWait(200);
        if (auto server = m_locator.getIfRegistered<MediaServer>())
            static_cast<void>(runTask(server->pause()));
        // In the order the program ends: the engine with the App, then the services.
        m_engine.reset();
        m_locator.reset();
        m_startUp.reset();
        // The services hand their sockets to deleteLater; they go with this App, not with
        // whatever event loop runs next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool shows(const QString &key) const { return isShown(*m_window, key); }
    bool runUntilShown(const QString &key, std::chrono::milliseconds within)
    {
        return QTest::qWaitFor([&] { return shows(key); }, int(within.count()));
    }
    /// Taps the field, empties it and types `text` into it key by key.
    void type(const QString &key, const QString &text)
    {
        tapWhenShown(*m_window, key, slowStep);
        QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, m_window.get(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        QTest::qWait(30);
    }
    void screenshot(const QString &name)
    {
        QTest::qWait(300);
        const auto image = m_window->grabWindow();
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        const auto path = QDir(screenshotsDir()).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    }
    /// How long a step that waits for the App's start-up, a sign-in or a first sync of the club
    /// may take. Two sanitizer processes sharing two cores take several times as long as one on
    /// an idle machine (a first sync ran out at 20 s there); a deadline is only an upper bound,
    /// so a passing walk waits no longer for it.
    static constexpr std::chrono::milliseconds slowStep = 90s;

    /// The splash settles onto the first page.
    void settle()
    {
        m_timers->advance(SplashGate::settleTimeout);
        ASSERT_TRUE(runUntil([&] { return m_app->splash()->overlayGone(); }, slowStep));
    }
    bool atLocation(const std::string &location, std::chrono::milliseconds within)
    {
        return runUntil([&] { return m_app->router()->location().toStdString() == location; },
                        within);
    }

    /// Opens the account sheet from the home page and submits `account`'s e-mail and password;
    /// what the sign-in brings is the caller's to wait for.
    void submitSignIn(const DemoAccount &account)
    {
        // The club's box is a pro box: signed out, the home page asks for the account.
        tapWhenShown(*m_window,
                     m_world.options().foreignBox
                         ? QStringLiteral("home.no_entities_sign_in_button")
                         : QStringLiteral("home.pro_mode_login_button"),
                     slowStep);
        ASSERT_TRUE(
            runUntil([&] { return shows(QStringLiteral("login.account_sheet")); }, slowStep));
        QTest::qWait(300);
        type(QStringLiteral("login.account_sheet.email_field"),
             QString::fromStdString(account.email));
        type(QStringLiteral("login.account_sheet.password_field"),
             QString::fromStdString(account.password));
        tapWhenShown(*m_window, QStringLiteral("login.account_sheet.submit_button"), slowStep);
    }
    /// Signs the trainer in through the account sheet and waits until the club has synced and the
    /// home page has forwarded to the first team.
    void signInAsTrainer() { signInAs(DemoWorld::trainer()); }
    /// Signs `account` in through the account sheet and waits until the club's sessions have
    /// synced (for the trainer, its collections too) and the home page has forwarded to the
    /// first team.
    void signInAs(const DemoAccount &account)
    {
        ASSERT_NO_FATAL_FAILURE(settle());
        const bool staff = account.role == DemoWorld::trainer().role;
        ASSERT_NO_FATAL_FAILURE(submitSignIn(account));
        const auto auth = m_locator.get<AuthStateRepository>();
        ASSERT_TRUE(runUntil(
            [&] { return auth->current() && auth->current()->session.userId == account.userId; },
            slowStep));
        ASSERT_TRUE(runUntil(
            [&] {
                return isStored(DemoIds::twoCameraSession) &&
                       (!staff || isStored(DemoIds::collection));
            },
            slowStep))
            << "the organisation did not sync";
        ASSERT_TRUE(atLocation(EntityRoute{DemoIds::firstTeam}.location(), slowStep))
            << m_app->router()->location().toStdString();
    }
    /// The live session's download question, which covers the team page until it is answered.
    void answerTheLiveDownloadQuestion()
    {
        const QString no = QStringLiteral("entity.live_download_dialog.no_button");
        if (runUntilShown(no, 3s))
            tapWhenShown(*m_window, no, 2s);
        QTest::qWait(300);
    }
    /// Signs in as the box's admin in the box admin sheet, which opens the box page.
    void signInAsBoxAdmin()
    {
        m_app->adminSignIn()->openForCurrentBox();
        ASSERT_TRUE(runUntilShown(QStringLiteral("box_auth.password_field"), slowStep));
        type(QStringLiteral("box_auth.password_field"),
             QString::fromLatin1(DemoWorld::boxAdminPassword));
        tapWhenShown(*m_window, QStringLiteral("box_auth.login_button"), slowStep);
        ASSERT_TRUE(runUntil([&] { return m_app->boxPageShown(); }, slowStep))
            << m_app->adminSignIn()->errorText().toStdString();
    }
    /// Where the App hears of links that open it: the hand-fed source unless a test takes the
    /// host's own.
    virtual std::shared_ptr<AppLinkSource> appLinks() { return m_links; }
    /// The App's profile folder: its database, downloads and logs.
    std::string profile() const { return m_dir.filePath(QStringLiteral("profile")).toStdString(); }
    /// Whether the document is in the App's database.
    bool isStored(const char *id)
    {
        const auto found = runTask(m_locator.get<DocumentRepository>()->getDocument(id));
        return found.ok() && found.value().has_value();
    }

    std::unique_ptr<DemoWorld> m_ownWorld;
    DemoWorld &m_world;
    QTemporaryDir m_dir;
    std::map<std::string, std::string> m_settings;
    AppConfig m_config;
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<InMemoryKeyValueStore> m_keyValues = std::make_shared<InMemoryKeyValueStore>();
    std::shared_ptr<InMemorySecureStore> m_secrets = std::make_shared<InMemorySecureStore>();
    ServiceLocator m_locator;
    std::unique_ptr<MethodChannelRegistry> m_channels;
    std::unique_ptr<QQmlEngine> m_engine;
    std::shared_ptr<FakeAppLinkSource> m_links;
    std::unique_ptr<Bootstrap> m_startUp;
    App *m_app = nullptr;
    std::unique_ptr<QQuickWindow> m_window;
    std::set<std::string> m_asked;

private:
    /// Where the walk leaves a picture of each page it passes, for review.
    static QString screenshotsDir()
    {
        const auto dir = qEnvironmentVariableIsSet("ZAVRO_SCREENSHOTS_DIR")
                             ? qEnvironmentVariable("ZAVRO_SCREENSHOTS_DIR")
                             : QStringLiteral(ZAVRO_SCREENSHOTS_DIR);
        QDir().mkpath(dir);
        return dir;
    }
    /// The settings file as the demo program writes it, read back as `make demo` hands it over.
    static std::map<std::string, std::string> readSettings(const QString &path)
    {
        std::map<std::string, std::string> settings;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return settings;
        while (!file.atEnd()) {
            const auto line = QString::fromUtf8(file.readLine()).trimmed();
            const auto equals = line.indexOf(u'=');
            if (line.startsWith(u'#') || equals <= 0)
                continue;
            settings[line.left(equals).toStdString()] = line.mid(equals + 1).toStdString();
        }
        return settings;
    }
    InitEnvironment environment() const
    {
        return scratchProfile(profile(), m_keyValues, m_secrets);
    }
    /// The program's start-up with the settings as its environment: the report address is read
    /// from there as the program reads it; the profile is the support directory.
    void startGuarded()
    {
        const auto dsn = m_settings.find("ZAVRO_ERROR_REPORT_DSN");
        if (dsn != m_settings.end())
            qputenv("ZAVRO_ERROR_REPORT_DSN", QByteArray::fromStdString(dsn->second));
        auto seams = BootstrapSeams::production();
        qunsetenv("ZAVRO_ERROR_REPORT_DSN");
        seams.supportDirectory = [directory = profile()]() -> std::optional<std::string> {
            std::filesystem::create_directories(directory);
            return directory;
        };
        seams.config = [config = m_config] { return Result<AppConfig>(config); };
        seams.init = [this](ServiceLocator &locator, std::optional<std::string>) {
            return initDependencies(locator, environment());
        };
        m_startUp = std::make_unique<Bootstrap>(m_locator, std::move(seams));
        const auto outcome = runTask(m_startUp->run(), slowStep);
        ASSERT_EQ(outcome.end, BootstrapEnd::Running) << bootstrapEndName(outcome.end);
    }
};

} // namespace zavro::test
