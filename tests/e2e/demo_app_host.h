#pragma once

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

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <map>
#include <memory>
#include <string>

namespace zavro::test {

/// The whole App on one machine: the demo world's peers in this process, the App's real
/// registrations over a database on disk, the real media server and libmpv without video output,
/// and its root view offscreen. One profile (folder, stores) for its whole life, so that the App
/// can be quit and started again on it. The end-to-end tests and the workspace benchmark start
/// the App through it; it reports what went wrong as text and asserts nothing itself.
class DemoAppHost
{
public:
    explicit DemoAppHost(DemoWorldOptions world = {})
        : m_ownWorld(std::make_unique<DemoWorld>(ZAVRO_FIXTURES_DIR, world)), m_world(*m_ownWorld)
    {}
    /// Another device beside a test's App: its own profile, stores and window, against that
    /// test's world, which outlives it.
    explicit DemoAppHost(DemoWorld &world) : m_world(world) {}
    virtual ~DemoAppHost() = default;
    DemoAppHost(const DemoAppHost &) = delete;
    DemoAppHost &operator=(const DemoAppHost &) = delete;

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
    /// How a start ended: started, without a player on this machine, or failed with a reason.
    struct Launched
    {
        std::string error;
        bool noPlayer = false;
        bool ok() const { return error.empty() && !noPlayer; }
    };

    /// Writes the world's settings, reads them back as the program would and makes the App's
    /// configuration of them; the reason when that fails, empty otherwise.
    std::string prepare()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        if (!m_dir.isValid())
            return "no scratch folder";
        const auto settingsFile = m_dir.filePath(QStringLiteral("demo.env"));
        QString error;
        if (!m_world.writeSettings(settingsFile, &error))
            return error.toStdString();
        m_settings = readSettings(settingsFile);
        if (m_settings != m_world.settings())
            return "the settings file does not read back as written";
        auto config =
            AppConfig::fromEnvironment([&](const char *name) -> std::optional<std::string> {
                const auto found = m_settings.find(name);
                return found == m_settings.end() ? std::nullopt : std::optional(found->second);
            });
        if (!config.ok())
            return config.failure().toString();
        m_config = config.value();
        if (m_config.apiBaseUrl != m_world.cloud().baseUrl())
            return "the App's cloud is not the world's: " + m_config.apiBaseUrl;
        // Every peer the App asks by itself is on this machine: no host name of a real service
        // reaches the system's resolver.
        for (const auto *url :
             {&m_config.apiBaseUrl, &m_config.identityBaseUrl, &m_config.objectStorageBaseUrl,
              &m_config.shortLinkBaseUrl, &m_config.landingBaseUrl, &m_config.releaseManifestUrl})
            if (!isLoopbackHost(QUrl(QString::fromStdString(*url)).host()))
                return "not on this machine: " + *url;
        return {};
    }

    /// Starts the App on the profile, as the program does after its start-up.
    Launched launch(Start start)
    {
        m_locator.reset();
        m_engine = std::make_unique<QQmlEngine>();
        m_channels = std::make_unique<MethodChannelRegistry>();
        m_links = std::make_shared<FakeAppLinkSource>();
        try {
            auto facility = std::make_shared<MpvFacility>(
                MpvFacilityConfig{m_drawsPictures ? "libmpv" : "null", "null", "v", {}});
            facility->createPlayer();
            // Only the facility is the host's: the players follow the App's own lifecycle, which
            // the App tells when its window is minimised and restored.
            ServiceReplacements::replaceLazy<VideoPlayerLibrary>(m_locator, [this, facility] {
                return std::make_shared<VideoPlayerLibrary>(facility,
                                                            m_locator.get<QtAppLifecycle>());
            });
        } catch (const std::exception &failure) {
            return {std::string("libmpv cannot play here: ") + failure.what(), true};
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
                           qtTimerSource(), std::chrono::milliseconds{200}));
        if (start.offline)
            ServiceReplacements::replace<ConnectivitySource>(
                m_locator,
                std::make_shared<FakeConnectivitySource>(std::vector{ConnectionKind::None}));
        const auto port = freeLoopbackPort();
        if (port == 0)
            return {"no free loopback port for the media server"};
        m_locator.registerSingleton(
            std::make_shared<MediaServerPortRange>(MediaServerPortRange{port, 1}));

        if (start.withPinnedBox && !m_world.options().foreignBox) {
            // Written to the device's secure store before the App reads it at start-up.
            TrustedRecorderStore pairing(*m_secrets);
            const auto pinned = runTask(pairing.pin(
                m_world.box().recorderId(),
                TrustedRecorder{RecorderVerification::Pairing, m_world.box().baseUrl(), {}}));
            if (!pinned.ok())
                return {pinned.failure().toString()};
        }
        if (start.guarded) {
            if (auto error = startGuarded(); !error.empty())
                return {error};
        } else {
            m_locator.registerSingleton(std::make_shared<AppConfig>(m_config));
            const auto started = runTask(initDependencies(m_locator, environment()), slowStep);
            if (!started.ok())
                return {started.failure().message().value_or("start-up failed")};
        }

        if (start.withDownloadedCopy) {
            std::string copyError;
            if (!m_world.writeDownloadedCopy(m_locator.get<SourceGlobals>()->mediaDownloadDir(),
                                             &copyError))
                return {copyError};
        }

        m_engine->addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        m_app =
            App::run(*m_engine, m_locator,
                     AppHostHooks{m_channels.get(), {}, {}, m_timers, {}, {.links = appLinks()}});
        if (!m_app)
            return {"the App did not start"};
        m_window = createAppRootWindow(*m_engine, QStringLiteral("DemoHost"), 1280, 800);
        if (!m_window)
            return {"the App's window did not show"};
        return {};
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

    /// How long a step that waits for the App's start-up, a sign-in or a first sync of the club
    /// may take. Two sanitizer processes sharing two cores take several times as long as one on
    /// an idle machine (a first sync ran out at 20 s there); a deadline is only an upper bound,
    /// so a passing walk waits no longer for it.
    static constexpr std::chrono::milliseconds slowStep = std::chrono::seconds{90};

    bool shows(const QString &key) const { return isShown(*m_window, key); }
    /// Spins the event loop until `done` holds; false at the deadline.
    static bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds within)
    {
        return QTest::qWaitFor(done, int(within.count()));
    }
    /// Clicks the item `key` once it shows and takes input, then lets the click's effects run;
    /// false when it does not within `within`.
    bool tapKey(const QString &key, std::chrono::milliseconds within)
    {
        QQuickItem *target = nullptr;
        if (!waitFor([&] { return (target = findTappableItem(*m_window, key)) != nullptr; },
                     within))
            return false;
        clickCentre(*m_window, *target);
        QTest::qWait(150);
        return true;
    }
    /// Clicks the field, empties it and types `text` into it key by key.
    bool typeInto(const QString &key, const QString &text)
    {
        if (!tapKey(key, slowStep))
            return false;
        QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, m_window.get(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        QTest::qWait(30);
        return true;
    }
    /// The splash settles onto the first page.
    bool settleSplash()
    {
        m_timers->advance(SplashGate::settleTimeout);
        return waitFor([&] { return m_app->splash()->overlayGone(); }, slowStep);
    }
    bool atLocation(const std::string &location, std::chrono::milliseconds within)
    {
        return waitFor([&] { return m_app->router()->location().toStdString() == location; },
                       within);
    }
    /// Opens the account sheet from the home page and submits `account`'s e-mail and password;
    /// what the sign-in brings is the caller's to wait for. The step that failed, empty when
    /// none did.
    std::string submitSignInOf(const DemoAccount &account)
    {
        // The club's box is a pro box: signed out, the home page asks for the account.
        if (!tapKey(m_world.options().foreignBox ? QStringLiteral("home.no_entities_sign_in_button")
                                                 : QStringLiteral("home.pro_mode_login_button"),
                    slowStep))
            return "the home page offers no sign-in";
        if (!waitFor([&] { return shows(QStringLiteral("login.account_sheet")); }, slowStep))
            return "the account sheet did not open";
        QTest::qWait(300);
        if (!typeInto(QStringLiteral("login.account_sheet.email_field"),
                      QString::fromStdString(account.email)) ||
            !typeInto(QStringLiteral("login.account_sheet.password_field"),
                      QString::fromStdString(account.password)))
            return "the account sheet's fields take no input";
        if (!tapKey(QStringLiteral("login.account_sheet.submit_button"), slowStep))
            return "the account sheet cannot be submitted";
        return {};
    }
    /// Signs `account` in through the account sheet and waits until the club's sessions have
    /// synced (for the trainer, its collections too) and the home page has forwarded to the
    /// first team. The step that failed, empty when none did.
    std::string signInAndSync(const DemoAccount &account)
    {
        if (!settleSplash())
            return "the splash did not settle";
        const bool staff = account.role == DemoWorld::trainer().role;
        if (auto error = submitSignInOf(account); !error.empty())
            return error;
        const auto auth = m_locator.get<AuthStateRepository>();
        if (!waitFor(
                [&] {
                    return auth->current() && auth->current()->session.userId == account.userId;
                },
                slowStep))
            return "the account was not signed in";
        if (!waitFor(
                [&] {
                    return isStored(DemoIds::twoCameraSession) &&
                           (!staff || isStored(DemoIds::collection));
                },
                slowStep))
            return "the organisation did not sync";
        if (!atLocation(EntityRoute{DemoIds::firstTeam}.location(), slowStep))
            return "the home page stayed at " + m_app->router()->location().toStdString();
        return {};
    }
    /// The live session's download question, which covers the team page until it is answered.
    void answerTheLiveDownloadQuestion()
    {
        const QString no = QStringLiteral("entity.live_download_dialog.no_button");
        if (waitFor([&] { return shows(no); }, std::chrono::seconds{3}))
            tapKey(no, std::chrono::seconds{2});
        QTest::qWait(300);
    }
    /// Where the App hears of links that open it: the hand-fed source unless a caller takes the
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
    /// The players draw their pictures into the views, so that screenshots show them; set by a
    /// fixture's constructor. Without, they play into no output and the picture stays black.
    bool m_drawsPictures = false;

private:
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
    std::string startGuarded()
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
        if (outcome.end != BootstrapEnd::Running)
            return std::string("the guarded start-up ended ") + bootstrapEndName(outcome.end);
        return {};
    }
};

} // namespace zavro::test
