#include "tests/app/di/registered_app_test.h"

#include "app/di/box_registration.h"
#include "app/features/box/box_page_controller.h"
#include "app/features/box/zavro_box_bloc.h"
#include "app/features/box/zavro_box_page_bloc.h"
#include "app/shared/l10n/app_translator.h"
#include "core/async/timer_source.h"
#include "data/repositories/box/box_discovery_source.h"
#include "data/repositories/box/box_repo_impl.h"
#include "data/repositories/box/recorder_discovery.h"
#include "data/services/media_server/media_server_impl.h"
#include "domain/features/box/box_use_cases.h"
#include "domain/features/media/media_server.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_box.h"
#include "tests/fakes/fake_dns_sd.h"
#include "tests/fakes/fake_entity_visibility_repository.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/support/quick_items.h"
#include "tests/video_player/fixture_server.h"
#include "video_player/facility/mpv_facility.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/video_player_library.h"

#include <QDateTime>
#include <QHostAddress>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTcpServer>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// Some pixel of the area is not black: the player drew a frame there.
bool hasPicture(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y < area.bottom(); y += 3)
        for (int x = area.left(); x < area.right(); x += 3)
            if (qGray(image.pixel(x, y)) > 40)
                return true;
    return false;
}

/// The App's real services over a fake box that a scripted DNS-SD browser announces on
/// 127.0.0.1; discovery asks nothing else. The box's camera records live, its playlists served
/// by the HLS fixture on loopback.
class BoxEndToEndTest : public RegisteredAppTest
{
protected:
    void SetUp() override
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        try {
            auto facility =
                std::make_shared<MpvFacility>(MpvFacilityConfig{"libmpv", "null", "v", {}});
            facility->createPlayer();
            m_locator.registerSingleton(std::make_shared<VideoPlayerLibrary>(
                facility, std::make_shared<ManualAppLifecycle>()));
        } catch (const std::exception &error) {
            GTEST_SKIP() << "libmpv cannot render here: " << error.what();
        }
        const auto camera = FakeBox::camera(1, "Tribüne", "rtsp://127.0.0.1:9/main");
        const auto started = QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODate);
        m_box.answerCameras(nlohmann::ordered_json::array({camera}));
        m_box.answerRecordings(nlohmann::ordered_json::array({FakeBox::recording(
            "rec-1", camera, "s1", started.toStdString(), "live",
            m_fixture.url("/live/playlist.m3u8"), m_fixture.url("/vod/playlist.m3u8"))}));
        m_box.peer().scriptJson("/api/admin/info", 200, "{}");

        m_locator.registerSingleton<AuthStateRepository>(m_auth);
        m_locator.registerSingleton<OnlineStateRepository>(
            std::make_shared<FakeOnlineStateRepository>(FakeOnlineStateRepository::online(
                ConnectedRecorderInfo{m_box.recorderId(), m_box.baseUrl()})));
        m_locator.registerSingleton<EntityVisibilityRepository>(
            std::make_shared<FakeEntityVisibilityRepository>());
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const auto port = probe.serverPort();
        probe.close();
        m_locator.registerSingleton(
            std::make_shared<MediaServerPortRange>(MediaServerPortRange{port, 1}));
        // The box is found only as the DNS-SD service the scripted browser reports.
        m_locator.registerSingleton<BonjourScanner>(std::make_shared<DnsSdRecorderScanner>(
            ScriptedDnsSd::factory({ScriptedDnsSd::service("Box", {"127.0.0.1"}, m_box.port())}),
            qtTimerSource(), 200ms));
        m_locator.registerSingleton(std::make_shared<RecorderDiscoveryReach>(
            RecorderDiscoveryReach{false, false, false, false}));
        auto &locator = m_locator;
        m_locator.registerLazySingleton<BoxDiscoverySource>(
            [&locator]() -> std::shared_ptr<BoxDiscoverySource> {
                return locator.get<RecorderDiscovery>();
            });
        initialise(m_locator);
        ASSERT_TRUE(runTask(m_locator.get<MediaServer>()->start()).ok());

        m_bloc = std::make_shared<ZavroBoxBloc>(ZavroBoxBlocServices{
            100, m_locator.get<GetBoxInfoUseCase>(), m_locator.get<StartRecorderUpdateUseCase>(),
            m_locator.get<WatchBoxCamerasUseCase>(),
            m_locator.get<WatchBoxDiscoveryStatusUseCase>(),
            m_locator.get<WatchBoxRecordingsUseCase>()});
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("de").ok());
    }
    void TearDown() override
    {
        closeTestWindow(m_window);
        if (m_page)
            m_page->close();
        m_page.reset();
        if (m_bloc)
            m_bloc->close();
        if (const auto repo = m_locator.getIfRegistered<BoxRepoImpl>())
            runTask(repo->close(), 10s);
        QTest::qWait(300);
    }

    QQuickItem *item(const QString &key) const { return findItem(*m_window, key); }

    FakeBox m_box;
    FixtureServer m_fixture;
    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    ServiceLocator m_locator;
    std::shared_ptr<ZavroBoxBloc> m_bloc;
    std::unique_ptr<BoxPageController> m_page;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

TEST_F(BoxEndToEndTest, ABoxFoundThroughDnsSdLeadsToItsPageWhereTheCameraPlays)
{
    QQmlComponent component(&m_engine);
    component.setData(
        "import QtQuick\nimport Zavro\n"
        "Window { id: host; width: 1000; height: 620; visible: true\n"
        " required property ZavroBoxBloc bloc\n"
        " property BoxPageController page: null\n"
        " property string action\n"
        " readonly property AppTheme theme: AppTheme {}\n"
        " BoxStatusButton { x: 940; y: 8; bloc: host.bloc; theme: host.theme\n"
        "  onActivated: a => host.action = a }\n"
        " Loader { anchors.fill: parent; active: host.page !== null\n"
        "  sourceComponent: BoxInfoPage { controller: host.page; theme: host.theme } } }",
        QUrl(QStringLiteral("qrc:/box_end_to_end_view_test.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    m_window.reset(qobject_cast<QQuickWindow *>(
        component.createWithInitialProperties({{"bloc", QVariant::fromValue(m_bloc.get())}})));
    ASSERT_TRUE(m_window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));

    // Found and connected: as a member first, then as admin after the sign-in's token.
    ASSERT_TRUE(runUntil([&] { return m_bloc->connected(); }, 30s))
        << boxDiscoveryStatusName(m_bloc->state().box.discoveryStatus);
    auto connecting = m_locator.get<ConnectToRecorderUseCase>()->call(
        m_box.recorderId(), "admin-token-1", m_box.baseUrl());
    ASSERT_TRUE(runTask(std::move(connecting), 15s).ok());
    ASSERT_TRUE(runUntil(
        [&] {
            return m_bloc->isAdmin() && m_bloc->isRecording() &&
                   !m_bloc->state().box.cameras.empty();
        },
        15s))
        << "cameras: " << m_bloc->state().box.cameras.size();
    auto *button = item(QStringLiteral("box.status_button"));
    ASSERT_TRUE(button && button->isEnabled());
    EXPECT_EQ(button->property("tooltipText").toString(), "Recorder verbunden");
    EXPECT_TRUE(saveScreenshot(*m_window, QStringLiteral("box_end_to_end_button_de_light")));
    clickCentre(*m_window, *button);
    ASSERT_TRUE(runUntil([&] { return m_window->property("action").toString() == "box_page"; }));

    m_page = std::make_unique<BoxPageController>(BoxPageController::servicesOf(m_locator, m_bloc));
    m_window->setProperty("page", QVariant::fromValue(m_page.get()));
    ASSERT_TRUE(runUntil([&] { return item(QStringLiteral("box.video_content")) != nullptr; }));
    EXPECT_EQ(m_page->pageBloc()->state().selectionKey(), "cam:1");

    auto *video = item(QStringLiteral("box.video_content"));
    const auto area =
        QRectF(video->mapToScene({0, 0}), video->size()).toRect().adjusted(4, 4, -4, -4);
    QImage frame;
    const bool drawn = runUntil(
        [&] {
            frame = m_window->grabWindow();
            return m_page->playerStatus().isEmpty() && hasPicture(frame, area);
        },
        40s);
    if (!drawn && frame.isNull())
        GTEST_SKIP() << "the scene graph grabbed no frame on this platform";
    EXPECT_TRUE(drawn) << "player status " << m_page->playerStatus().toStdString();
    EXPECT_TRUE(saveScreenshot(*m_window, QStringLiteral("box_end_to_end_playing_de_light")));
    ASSERT_TRUE(m_page->player());
    ASSERT_TRUE(m_page->player()->value().video);
    EXPECT_EQ(m_page->player()->value().video->id, "box_camera_1");
    // Through the media server on loopback, not straight from the box.
    const auto serverPort = std::to_string(m_locator.get<MediaServer>()->port());
    EXPECT_NE(m_page->player()->value().video->liveUrl.value_or("").find(":" + serverPort + "/"),
              std::string::npos)
        << m_page->player()->value().video->liveUrl.value_or("");
    EXPECT_GT(m_fixture.liveRequests, 0);
}
