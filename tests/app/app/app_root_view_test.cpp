#include "app/app/app.h"

#include "app/app/app_bloc.h"
#include "app/app/splash_gate.h"
#include "app/routing/app_router_controller.h"
#include "app/shared/channels/method_channel.h"
#include "app/shared/channels/window_channel.h"
#include "core/locator/service_locator.h"
#include "core/platform/in_memory_key_value_store.h"
#include "tests/app/app/app_fakes.h"
#include "tests/app/app/auth_fakes.h"
#include "tests/support/run_task.h"
#include "tests/support/test_artifacts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// The root view in a window of its own, over an App whose services are fakes.
class AppRootViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_locator.registerSingleton<AuthStateRepository>(m_auth);
        m_locator.registerSingleton<ExpectedBoxDisconnectNotifier>(
            std::make_shared<FakeExpectedDisconnect>());
        m_locator.registerSingleton<MediaServer>(std::make_shared<FakeMediaServer>());
        m_locator.registerSingleton<KeyValueStore>(std::make_shared<InMemoryKeyValueStore>());
        m_locator.registerSingleton<NotificationService>(std::make_shared<NotificationService>(
            std::vector<std::shared_ptr<NotificationPresenter>>{}));
        m_locator.registerSingleton<OnlineStateRepository>(
            std::make_shared<FakeOnlineStateRepository>(FakeOnlineStateRepository::NoStateYet{}));
        m_locator.registerSingleton<ReestablishBoxConnectionUseCase>(
            std::make_shared<FakeReestablishBox>());
        m_locator.registerSingleton<SyncManager>(m_sync);
        m_locator.registerSingleton<WatchEntitiesUseCase>(m_entities);
        m_locator.registerSingleton<WatchBoxDiscoveryStatusUseCase>(m_discovery);
        m_locator.registerSingleton<SettingsRepo>(m_settings);
        m_locator.registerSingleton<MyRosterSlotsRepository>(std::make_shared<FakeRosterSlots>());
        m_locator.registerSingleton<WatchEntityMembershipsUseCase>(
            std::make_shared<FakeMemberships>());
        m_locator.registerSingleton<WatchMembershipHintUseCase>(
            std::make_shared<FakeMembershipHint>());

        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        m_channels.channel(WindowChannel::name).setHandler([this](const MethodCall &call) {
            m_titleBarColors.push_back(call.arguments.toMap().value("color").toLongLong());
            return MethodReply::success();
        });
        m_app = App::run(m_engine, m_locator,
                         AppHostHooks{&m_channels, {}, [this] { ++m_updateFlows; }, m_timers});

        QQmlComponent component(&m_engine);
        component.setData(
            "import QtQuick\nimport Zavro\n"
            "Window { width: 900; height: 600; visible: true\n"
            "  AppRoot { anchors.fill: parent } }",
            QUrl::fromLocalFile(QDir(testArtifactsDir()).filePath("AppRootHost.qml")));
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(m_window) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void TearDown() override
    {
        m_window.reset();
        if (m_app)
            m_app->dispose();
    }

    /// The item with that key, from the window's object tree or the item tree.
    QQuickItem *item(const char *key) const
    {
        if (auto *found = m_window->findChild<QQuickItem *>(QString::fromLatin1(key)))
            return found;
        std::vector<QQuickItem *> open{m_window->contentItem()};
        while (!open.empty()) {
            QQuickItem *next = open.back();
            open.pop_back();
            if (next->objectName() == QLatin1String(key))
                return next;
            for (auto *child : next->childItems())
                open.push_back(child);
        }
        return nullptr;
    }
    bool shows(const char *key) const
    {
        const auto *found = item(key);
        return found && found->isVisible();
    }
    void screenshot(const QString &name) const
    {
        const auto path = QDir(testArtifactsDir()).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(m_window->grabWindow().save(path)) << path.toStdString();
    }
    /// Box discovery settles, the teams arrive, and the overlay fades out.
    void becomeReady()
    {
        m_entities->publish({"team-a"});
        m_timers->advance(SplashGate::settleTimeout);
        ASSERT_TRUE(runUntil([&] { return m_app->splash()->overlayGone(); }));
    }

    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    std::shared_ptr<FakeSyncManager> m_sync = std::make_shared<FakeSyncManager>();
    std::shared_ptr<FakeEntities> m_entities = std::make_shared<FakeEntities>();
    std::shared_ptr<FakeDiscovery> m_discovery = std::make_shared<FakeDiscovery>();
    std::shared_ptr<FakeSettingsRepo> m_settings = std::make_shared<FakeSettingsRepo>();
    ServiceLocator m_locator;
    MethodChannelRegistry m_channels;
    QQmlEngine m_engine;
    App *m_app = nullptr;
    std::unique_ptr<QQuickWindow> m_window;
    std::vector<qint64> m_titleBarColors;
    int m_updateFlows = 0;
};

} // namespace

TEST_F(AppRootViewTest, CoversTheAppUntilItIsReadyThenShowsTheHomeRoute)
{
    EXPECT_TRUE(shows("app.splash.overlay"));
    EXPECT_EQ(m_app->router()->location(), "/home");
    becomeReady();
    EXPECT_FALSE(shows("app.splash.overlay"));
    EXPECT_TRUE(shows("routing.placeholder_page"));
    EXPECT_EQ(m_titleBarColors.size(), 1u);
    screenshot(QStringLiteral("app_root_home_de"));
}

TEST_F(AppRootViewTest, SwitchesTheLanguageWhileRunningWhenTheSettingChanges)
{
    becomeReady();
    const auto location = [&] {
        return item("routing.placeholder_page.location")->property("text").toString();
    };
    EXPECT_EQ(location(), "Diese Seite ist noch leer: /home");

    AppSettings english;
    english.language = AppLanguage::En;
    m_settings->settings.add(english);
    EXPECT_EQ(location(), "This page is still empty: /home");
    screenshot(QStringLiteral("app_root_home_en"));

    m_settings->settings.add(AppSettings{});
    EXPECT_EQ(location(), "Diese Seite ist noch leer: /home");
}

TEST_F(AppRootViewTest, BlocksTheAppWhileTheWireIsOutdatedAndOffersTheUpdateInEnglish)
{
    becomeReady();
    AppSettings english;
    english.language = AppLanguage::En;
    m_settings->settings.add(english);
    m_sync->connection.add(SyncConnectionState::WireOutdated);

    auto *button = item("shared.wire_outdated.update_button");
    ASSERT_TRUE(button && button->isVisible());
    EXPECT_EQ(item("shared.wire_outdated.title")->property("text").toString(),
              "App update required");
    screenshot(QStringLiteral("app_root_wire_outdated_en"));

    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
    EXPECT_TRUE(runUntil([&] { return m_updateFlows == 1; }));

    m_sync->connection.add(SyncConnectionState::Connected);
    EXPECT_FALSE(shows("shared.wire_outdated.update_button"));
}

TEST(AppRootWithoutHost, ComesUpOnTheHomeRouteWhenNoHostRanTheApp)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Zavro\n"
                      "Window { width: 640; height: 400; visible: true\n"
                      "  AppRoot { anchors.fill: parent } }",
                      QUrl::fromLocalFile(QDir(testArtifactsDir()).filePath("AppRootBare.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    App *app = App::of(engine);
    ASSERT_NE(app, nullptr);
    // No box, no teams, signed out: the App runs at once and the overlay gives way.
    EXPECT_TRUE(runUntil([&] { return app->splash()->overlayGone(); }));
    EXPECT_EQ(app->router()->location(), "/home");
    window.reset();
}
