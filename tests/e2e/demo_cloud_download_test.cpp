/*
 * Runs the complete App in this process against the demo world and checks that a session marked
 * for download reaches the disk through the world's object storage. SetUp puts settings, player
 * library and box discovery into the service locator, lets `initDependencies` build on them, and
 * then shows the App's root in a window. The test signs in through the account sheet, marks the
 * session through its use case and follows the progress stream until it reports completion. Proof
 * comes from two sides: the requests the storage counted and the files in the download folder.
 */
#include "tests/fakes/demo_world/demo_world.h"

#include "app/app/app.h"
#include "app/app/splash_gate.h"
#include "app/bootstrap/app_init.h"
#include "app/di/box_registration.h"
#include "app/di/init_environment.h"
#include "app/routing/app_route.h"
#include "app/routing/app_router_controller.h"
#include "app/shared/channels/method_channel.h"
#include "core/async/timer_source.h"
#include "core/config/app_config.h"
#include "core/config/source_globals.h"
#include "core/locator/service_locator.h"
#include "core/platform/in_memory_key_value_store.h"
#include "core/platform/in_memory_secure_store.h"
#include "data/repositories/box/box_discovery_source.h"
#include "data/repositories/box/recorder_discovery.h"
#include "data/services/media_server/media_server_impl.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/downloads/download_engine_use_cases.h"
#include "domain/features/downloads/watch_download_progress_use_case.h"
#include "domain/features/media/media_server.h"
#include "tests/fakes/fake_dns_sd.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "video_player/facility/mpv_facility.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/video_player_library.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// Wraps a store that already exists as a task, the form the environment's hook returns. The
// pointer is taken by value so that it lives in the coroutine's frame and the store outlasts a
// late await.
QCoro::Task<std::shared_ptr<KeyValueStore>> opened(std::shared_ptr<KeyValueStore> store)
{
    co_return store;
}

/// The whole App with the demo world's own settings and nothing else: the cloud's download
/// grants point at the world's object storage, which the App must reach by those settings alone.
class DemoCloudDownloadTest : public testing::Test
{
protected:
    // The order matters: what is registered here must be in the locator before `initDependencies`
    // runs, and the App starts only after that. A failed assertion or a skip leaves early, and
    // GoogleTest still calls TearDown, which is why that one checks `m_window` and `m_app` for
    // null.
    void SetUp() override
    {
        // Qt takes the graphics API only before the first Quick window exists; the software
        // renderer needs no GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        ASSERT_TRUE(m_dir.isValid());
        const auto settings = m_world.settings();
        // The lookup reads the world's map instead of the process environment, so variables set on
        // the machine cannot change the result. A name the map lacks yields nullopt, which counts
        // as unset rather than as an empty value.
        auto config =
            AppConfig::fromEnvironment([&](const char *name) -> std::optional<std::string> {
                const auto found = settings.find(name);
                return found == settings.end() ? std::nullopt : std::optional(found->second);
            });
        ASSERT_TRUE(config.ok()) << config.failure().toString();
        // The grant's host is not the API's: the storage origin comes from the settings alone.
        ASSERT_NE(config.value().objectStorageBaseUrl, config.value().apiBaseUrl);
        try {
            auto facility =
                std::make_shared<MpvFacility>(MpvFacilityConfig{"null", "null", "v", {}});
            // The returned player is not kept. The call is here to throw early where libmpv does
            // not work, which turns into a skip instead of a failure later on.
            facility->createPlayer();
            m_locator.registerSingleton(std::make_shared<VideoPlayerLibrary>(
                facility, std::make_shared<ManualAppLifecycle>()));
        } catch (const std::exception &failure) {
            GTEST_SKIP() << "libmpv cannot play here: " << failure.what();
        }
        m_locator.registerSingleton(std::make_shared<AppConfig>(config.value()));
        // No packet leaves the process while the App looks for a box.
        m_locator.registerSingleton<BonjourScanner>(std::make_shared<DnsSdRecorderScanner>(
            ScriptedDnsSd::factory(
                {ScriptedDnsSd::service("Demo box", {"127.0.0.1"}, m_world.box().port())}),
            qtTimerSource(), 200ms));
        m_locator.registerSingleton(std::make_shared<RecorderDiscoveryReach>(
            RecorderDiscoveryReach{false, false, false, false}));
        auto &locator = m_locator;
        // Registered lazily because SetUp has not registered a `RecorderDiscovery` itself; the
        // lambda looks it up when the source is first asked for.
        m_locator.registerLazySingleton<BoxDiscoverySource>(
            [&locator]() -> std::shared_ptr<BoxDiscoverySource> {
                return locator.get<RecorderDiscovery>();
            });
        // Listening on port 0 makes the system pick a free port. The probe must be closed again
        // before the App starts, since a listening socket would keep the media server off that
        // port.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const auto port = probe.serverPort();
        probe.close();
        m_locator.registerSingleton(
            std::make_shared<MediaServerPortRange>(MediaServerPortRange{port, 1}));
        InitEnvironment environment;
        environment.appDir = m_dir.filePath(QStringLiteral("profile")).toStdString();
        // Both hooks hand out the fixture's in-memory stores, so nothing is read from or left in
        // the user's own settings or keychain. The database, by contrast, is a real one with the
        // App's schema.
        environment.openKeyValueStore = [store = m_keyValues] { return opened(store); };
        environment.openSecureStore = [store = m_secrets] { return store; };
        environment.openDatabase = [](const std::string &path) {
            return std::make_shared<ZavroDb>(path, appSchemaMigration());
        };
        const auto started = runTask(initDependencies(m_locator, std::move(environment)), 20s);
        ASSERT_TRUE(started.ok()) << started.failure().message().value_or("");

        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        // The App gets the manual timers, so whatever it schedules on them waits until the test
        // advances them. `m_app` is a plain pointer that the fixture disposes of but does not
        // delete.
        m_app = App::run(m_engine, m_locator, AppHostHooks{&m_channels, {}, {}, m_timers, {}});
        ASSERT_NE(m_app, nullptr);
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Zavro\n"
                          "Window { width: 1280; height: 800; visible: true\n"
                          "  AppRoot { anchors.fill: parent } }",
                          QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("DemoHost.qml"))));
        // The cast gives null when the QML failed to load or its root is no window; the assertion
        // then prints the component's own error text.
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(m_window) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Takes things down from the outside in: the QML items first, while the App objects they are
    // bound to still exist, then the window, the App and the media server.
    void TearDown() override
    {
        if (m_window) {
            for (auto *child : m_window->contentItem()->childItems())
                child->deleteLater();
            // `deleteLater` acts only when the event loop runs, so this wait is what really
            // deletes the items before the window closes.
            QTest::qWait(300);
        }
        closeTestWindow(m_window);
        if (m_app)
            m_app->dispose();
        QTest::qWait(200);
        // The server may be absent if SetUp ended before its registration.
        if (auto server = m_locator.getIfRegistered<MediaServer>())
            runTask(server->pause());
    }

    // The tap gives the field the focus, and Ctrl+A with Backspace empties it, so text left there
    // is replaced and not extended. An empty `text` just clears the field.
    void type(const QString &key, const QString &text)
    {
        tapWhenShown(*m_window, key, std::chrono::seconds(5));
        QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
        // Each character travels as the event's text with an unknown key code, so characters such
        // as "@" need no key of their own and no keyboard layout is involved.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, m_window.get(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        QTest::qWait(30);
    }

    /// Signs the trainer in through the account sheet and waits until the club has synced.
    void signInAsTrainer()
    {
        // The splash's settle time runs on the manual timers and would not pass by waiting, so it
        // is advanced by hand.
        m_timers->advance(SplashGate::settleTimeout);
        ASSERT_TRUE(runUntil([&] { return m_app->splash()->overlayGone(); }, 10s));
        const auto &trainer = DemoWorld::trainer();
        tapWhenShown(*m_window, QStringLiteral("home.no_entities_sign_in_button"), 5s);
        ASSERT_TRUE(runUntil(
            [&] { return isShown(*m_window, QStringLiteral("login.account_sheet")); }, 5s));
        QTest::qWait(300);
        type(QStringLiteral("login.account_sheet.email_field"),
             QString::fromStdString(trainer.email));
        type(QStringLiteral("login.account_sheet.password_field"),
             QString::fromStdString(trainer.password));
        tapWhenShown(*m_window, QStringLiteral("login.account_sheet.submit_button"), 5s);
        // `current()` is checked first because there is no state to read before the sign-in has
        // gone through; the user id then shows that it is the trainer's session.
        const auto auth = m_locator.get<AuthStateRepository>();
        ASSERT_TRUE(runUntil(
            [&] { return auth->current() && auth->current()->session.userId == trainer.userId; },
            15s));
        auto documents = m_locator.get<DocumentRepository>();
        // Being signed in does not mean the club's data has arrived. The session's document
        // turning up in the repository is the sign; a failed read and an empty one both count as
        // "not yet" and are tried again.
        ASSERT_TRUE(runUntil(
            [&] {
                const auto found = runTask(documents->getDocument(DemoIds::twoCameraSession));
                return found.ok() && found.value().has_value();
            },
            20s))
            << "the organisation did not sync";
    }

    // Members are destroyed in reverse order: the window before the engine that created its items,
    // the engine before the locator, and the world last. Keep that order when adding a member.
    DemoWorld m_world{ZAVRO_FIXTURES_DIR};
    QTemporaryDir m_dir;
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<InMemoryKeyValueStore> m_keyValues = std::make_shared<InMemoryKeyValueStore>();
    std::shared_ptr<InMemorySecureStore> m_secrets = std::make_shared<InMemorySecureStore>();
    ServiceLocator m_locator;
    MethodChannelRegistry m_channels;
    QQmlEngine m_engine;
    App *m_app = nullptr;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

TEST_F(DemoCloudDownloadTest, ASessionMarkedForDownloadIsFetchedFromTheObjectStorageItsGrantNames)
{
    signInAsTrainer();
    // The coach marks the derby for download, as the team page does, and the session is
    // followed, as its page does once opened.
    const auto mark = m_locator.get<MarkSessionForDownloadUseCase>();
    const auto marked = runTask(mark->call({DownloadOrigin::Manual, DemoIds::twoCameraSession}));
    ASSERT_TRUE(marked.ok()) << marked.failure().toString();
    m_locator.get<ObserveSessionDownloadsUseCase>()->call(DemoIds::firstTeam,
                                                          DemoIds::twoCameraSession);

    // Stays empty until the first good progress; failures in the stream leave the last good value
    // in place. It is declared before the subscription because the listener writes to it by
    // reference.
    std::optional<SessionDownloadProgress> last;
    auto watching = m_locator.get<WatchDownloadProgressUseCase>()
                        ->call(DemoIds::twoCameraSession)
                        .listen([&](const Result<SessionDownloadProgress> &progress) {
                            if (progress.ok())
                                last = progress.value();
                        });
    const bool completed =
        runUntil([&] { return last && last->status == DownloadStatus::Completed; }, 60s);
    // Not fatal, so that the checks below still show how far the download came. A printed -1 means
    // that no progress arrived at all.
    EXPECT_TRUE(completed) << "status " << (last ? static_cast<int>(last->status) : -1);

    // Every segment of both cameras came from the object storage under the grant's URL.
    const auto &storage = m_world.storage();
    for (const char *video : {DemoIds::firstCameraVideo, DemoIds::secondCameraVideo}) {
        SCOPED_TRACE(video);
        // For `segment_1.ts` the counted path is "/hls/", the video's id and "/segment_1.ts". At
        // least one request is asked for, not exactly one, so a repeated fetch does not fail the
        // test.
        const std::string base = std::string("/hls/") + video + "/";
        EXPECT_GE(storage.requestCount(base + "playlist.m3u8"), 1);
        for (const char *segment : {"segment_0.ts", "segment_1.ts", "segment_2.ts"})
            EXPECT_GE(storage.requestCount(base + segment), 1) << segment;
    }
    // The copies lie in the App's download folder.
    const std::filesystem::path root = m_locator.get<SourceGlobals>()->mediaDownloadDir();
    // Each entry adds 1 if it is a regular `.ts` file and 0 otherwise. Two cameras with three
    // segments each give 2 × 3 = 6; playlists and folders do not count.
    std::size_t segments = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root))
        segments += entry.is_regular_file() && entry.path().extension() == ".ts";
    EXPECT_GE(segments, 6u);
}
