#pragma once

#include "tests/fakes/demo_world/demo_world.h"

#include "app/app/app.h"
#include "app/app/splash_gate.h"
#include "app/bootstrap/app_init.h"
#include "app/di/box_registration.h"
#include "app/di/init_environment.h"
#include "app/features/scene_container/view/menu/container_menu_controller.h"
#include "app/features/scene_container/view/menu/scene_menu_controller.h"
#include "app/features/scene_container/view/scene_container_page_controller.h"
#include "app/features/scene_container/view/workspace_route_host.h"
#include "app/features/session/session_page_bloc.h"
#include "app/features/session/view/live_tagging_page_controller.h"
#include "app/features/session/view/parallel_video_switcher_controller.h"
#include "app/features/session/view/session_container_gate.h"
#include "app/routing/app_route.h"
#include "app/routing/app_router_controller.h"
#include "app/shared/channels/method_channel.h"
#include "app/shared/side_bars/side_bar_menu_controller.h"
#include "core/async/timer_source.h"
#include "core/config/app_config.h"
#include "core/config/source_globals.h"
#include "core/locator/service_locator.h"
#include "core/log/log_hub.h"
#include "core/platform/in_memory_key_value_store.h"
#include "core/platform/in_memory_secure_store.h"
#include "data/repositories/box/box_discovery_source.h"
#include "data/repositories/box/recorder_discovery.h"
#include "data/services/media_server/media_server_impl.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/account/account_session_use_cases.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/collections/collection_use_cases.h"
#include "domain/features/downloads/download_engine_use_cases.h"
#include "domain/features/downloads/watch_download_progress_use_case.h"
#include "domain/features/media/media_server.h"
#include "domain/features/settings/settings_repo.h"
#include "domain/models/scene_container/scene_container_ref.h"
#include "tests/e2e/scratch_profile.h"
#include "tests/fakes/fake_dns_sd.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/service_replacements.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"
#include "video_player/facility/mpv_facility.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/video_player_library.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>

namespace zavro::test {

using namespace std::chrono_literals;

/// Where the walk-through leaves a picture of each page it passes, for review.
inline QString screenshotsDir()
{
    const auto dir = qEnvironmentVariableIsSet("ZAVRO_SCREENSHOTS_DIR")
                         ? qEnvironmentVariable("ZAVRO_SCREENSHOTS_DIR")
                         : QStringLiteral(ZAVRO_SCREENSHOTS_DIR);
    QDir().mkpath(dir);
    return dir;
}

/// The settings file as the demo program writes it, read back as `make demo` hands it over.
inline std::map<std::string, std::string> readSettings(const QString &path)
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

/// The whole App on one machine: the demo world's peers in this process, the App's real
/// registrations over a database on disk, the real media server and libmpv without video output,
/// and its root view offscreen.
class DemoWalkthroughTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        ASSERT_TRUE(m_dir.isValid());
        const auto settingsFile = m_dir.filePath(QStringLiteral("demo.env"));
        QString error;
        ASSERT_TRUE(m_world.writeSettings(settingsFile, &error)) << error.toStdString();
        const auto settings = readSettings(settingsFile);
        ASSERT_EQ(settings, m_world.settings());
        auto config =
            AppConfig::fromEnvironment([&](const char *name) -> std::optional<std::string> {
                const auto found = settings.find(name);
                return found == settings.end() ? std::nullopt : std::optional(found->second);
            });
        ASSERT_TRUE(config.ok()) << config.failure().toString();
        m_config = config.value();
        EXPECT_EQ(m_config.apiBaseUrl, m_world.cloud().baseUrl());

        try {
            auto facility =
                std::make_shared<MpvFacility>(MpvFacilityConfig{"null", "null", "v", {}});
            facility->createPlayer();
            ServiceReplacements::replace(m_locator,
                                         std::make_shared<VideoPlayerLibrary>(
                                             facility, std::make_shared<ManualAppLifecycle>()));
        } catch (const std::exception &failure) {
            GTEST_SKIP() << "libmpv cannot play here: " << failure.what();
        }
        m_locator.registerSingleton(std::make_shared<AppConfig>(m_config));
        // The demo box is found as a DNS-SD service that a scripted browser reports; no packet
        // leaves the process, and no other way of looking for a box is tried.
        ServiceReplacements::replace<BonjourScanner>(
            m_locator, std::make_shared<DnsSdRecorderScanner>(
                           ScriptedDnsSd::factory({ScriptedDnsSd::service("Demo box", {"127.0.0.1"},
                                                                          m_world.box().port())}),
                           qtTimerSource(), 200ms));
        const auto port = freeLoopbackPort();
        ASSERT_NE(port, 0);
        m_locator.registerSingleton(
            std::make_shared<MediaServerPortRange>(MediaServerPortRange{port, 1}));
        auto environment = scratchProfile(m_dir.filePath(QStringLiteral("profile")).toStdString(),
                                          m_keyValues, m_secrets);
        const auto started = runTask(initDependencies(m_locator, std::move(environment)), 20s);
        ASSERT_TRUE(started.ok()) << started.failure().message().value_or("");

        // The training session was downloaded before: its copy lies in the download folder.
        std::string copyError;
        ASSERT_TRUE(m_world.writeDownloadedCopy(m_locator.get<SourceGlobals>()->mediaDownloadDir(),
                                                &copyError))
            << copyError;

        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        m_app = App::run(m_engine, m_locator, AppHostHooks{&m_channels, {}, {}, m_timers, {}});
        ASSERT_NE(m_app, nullptr);
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Zavro\n"
                          "Window { width: 1280; height: 800; visible: true\n"
                          "  AppRoot { anchors.fill: parent } }",
                          QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("DemoHost.qml"))));
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(m_window) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void TearDown() override
    {
        // The pages go before the window, with time for the renderer to free their textures:
        // the walk leaves a playing workspace behind.
        if (m_window) {
            for (auto *child : m_window->contentItem()->childItems())
                child->deleteLater();
            QTest::qWait(600);
        }
        closeTestWindow(m_window);
        if (m_app)
            m_app->dispose();
        QTest::qWait(200);
        if (auto server = m_locator.getIfRegistered<MediaServer>())
            runTask(server->pause());
        // After a failure, what the App asked of the cloud, each path once: a step that waits
        // for the cloud often waits for an answer the demo world does not give.
        if (::testing::Test::HasFailure())
            for (const auto &request : m_world.cloud().requests())
                if (m_asked.insert(request.method + " " + request.path()).second)
                    std::cout << "  cloud request: " << request.method << " " << request.target
                              << "\n";
    }

    bool shows(const QString &key) const { return isShown(*m_window, key); }
    /// Taps the field, empties it and types `text` into it key by key.
    void type(const QString &key, const QString &text)
    {
        tapWhenShown(*m_window, key, std::chrono::seconds(5));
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
    /// The route host of the workspace the root view shows, once it shows one.
    WorkspaceRouteHost *workspace() const { return workspaceBelow(m_window->contentItem()); }
    static WorkspaceRouteHost *workspaceBelow(QQuickItem *item)
    {
        if (!item)
            return nullptr;
        for (auto *host : item->findChildren<WorkspaceRouteHost *>(Qt::FindDirectChildrenOnly))
            return host;
        for (auto *child : item->childItems())
            if (auto *found = workspaceBelow(child))
                return found;
        return nullptr;
    }

    /// Signs the trainer in through the account sheet and waits until the club has synced and the
    /// home page has forwarded to the first team.
    void signInAsTrainer()
    {
        m_timers->advance(SplashGate::settleTimeout);
        ASSERT_TRUE(runUntil([&] { return m_app->splash()->overlayGone(); }, 10s));
        const auto &trainer = DemoWorld::trainer();
        tapWhenShown(*m_window, QStringLiteral("home.no_entities_sign_in_button"), 5s);
        ASSERT_TRUE(runUntil([&] { return shows(QStringLiteral("login.account_sheet")); }, 5s));
        QTest::qWait(300);
        type(QStringLiteral("login.account_sheet.email_field"),
             QString::fromStdString(trainer.email));
        type(QStringLiteral("login.account_sheet.password_field"),
             QString::fromStdString(trainer.password));
        tapWhenShown(*m_window, QStringLiteral("login.account_sheet.submit_button"), 5s);
        const auto auth = m_locator.get<AuthStateRepository>();
        ASSERT_TRUE(runUntil(
            [&] { return auth->current() && auth->current()->session.userId == trainer.userId; },
            15s));
        auto documents = m_locator.get<DocumentRepository>();
        const auto stored = [&](const char *id) {
            const auto found = runTask(documents->getDocument(id));
            return found.ok() && found.value().has_value();
        };
        ASSERT_TRUE(runUntil(
            [&] { return stored(DemoIds::twoCameraSession) && stored(DemoIds::collection); }, 20s))
            << "the organisation did not sync";
        ASSERT_TRUE(runUntil(
            [&] {
                return m_app->router()->location().toStdString() ==
                       EntityRoute{DemoIds::firstTeam}.location();
            },
            10s))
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
    bool runUntilShown(const QString &key, std::chrono::milliseconds within)
    {
        return QTest::qWaitFor([&] { return shows(key); }, int(within.count()));
    }
    /// The workspace page of the scenes route the root view shows, once it is ready.
    SceneContainerPageController *readyScenesPage(qsizetype scenes)
    {
        SceneContainerPageController *page = nullptr;
        const bool ready = runUntil(
            [&] {
                auto *host = workspace();
                page = host && host->kind() == "scenes" ? host->page() : nullptr;
                return page && page->status() == "ready" && page->scenes().size() == scenes;
            },
            15s);
        return ready ? page : nullptr;
    }

    DemoWorld m_world{ZAVRO_FIXTURES_DIR};
    QTemporaryDir m_dir;
    AppConfig m_config;
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<InMemoryKeyValueStore> m_keyValues = std::make_shared<InMemoryKeyValueStore>();
    std::shared_ptr<InMemorySecureStore> m_secrets = std::make_shared<InMemorySecureStore>();
    ServiceLocator m_locator;
    MethodChannelRegistry m_channels;
    QQmlEngine m_engine;
    App *m_app = nullptr;
    std::unique_ptr<QQuickWindow> m_window;
    std::set<std::string> m_asked;
};

} // namespace zavro::test
