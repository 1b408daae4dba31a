#include "tests/app/di/registered_app_test.h"

#include "app/app/app.h"
#include "app/app/splash_gate.h"
#include "app/di/box_registration.h"
#include "app/features/box/box_page_controller.h"
#include "app/features/box/zavro_box_bloc.h"
#include "app/features/box/zavro_box_page_bloc.h"
#include "app/features/box_auth/box_admin_auth_controller.h"
#include "app/routing/app_router_controller.h"
#include "app/shared/channels/method_channel.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/services/screen_saver_keep_awake.h"
#include "core/async/timer_source.h"
#include "data/repositories/box/box_discovery_source.h"
#include "data/repositories/box/box_repo_impl.h"
#include "data/repositories/box/recorder_admin_token_store.h"
#include "data/repositories/box/recorder_discovery.h"
#include "data/services/media_server/media_server_impl.h"
#include "data/services/media_server/playback_handle_registry.h"
#include "domain/features/box/box_use_cases.h"
#include "domain/features/media/media_server.h"
#include "domain/features/settings/settings_repo.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_box.h"
#include "tests/fakes/fake_dns_sd.h"
#include "tests/fakes/fake_entity_visibility_repository.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/support/quick_items.h"
#include "tests/support/service_replacements.h"
#include "tests/support/test_window.h"
#include "tests/video_player/fixture_server.h"
#include "video_player/facility/mpv_facility.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/video_player_library.h"

#include <QDateTime>
#include <QHostAddress>
#include <QPointer>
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

/// Some visible item at or below `item` shows `text` (a tool tip's label among them).
bool showsText(QQuickItem *item, const QString &text)
{
    if (!item || !item->isVisible())
        return false;
    if (item->property("text").toString() == text && item->width() > 0 &&
        !item->objectName().startsWith(QLatin1String("box.")))
        return true;
    for (auto *child : item->childItems())
        if (showsText(child, text))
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
            ServiceReplacements::replace(m_locator,
                                         std::make_shared<VideoPlayerLibrary>(
                                             facility, std::make_shared<ManualAppLifecycle>()));
        } catch (const std::exception &error) {
            GTEST_SKIP() << "libmpv cannot render here: " << error.what();
        }
        const auto camera = FakeBox::camera(1, "Tribüne", "rtsp://127.0.0.1:9/main");
        const auto now = QDateTime::currentDateTimeUtc();
        const auto started = now.addSecs(-60).toString(Qt::ISODate).toStdString();
        const auto earlier = now.addSecs(-3600).toString(Qt::ISODate).toStdString();
        m_box.answerCameras(nlohmann::ordered_json::array({camera}));
        // The camera records live; an earlier recording of it is finished, its archive only.
        m_box.answerRecordings(nlohmann::ordered_json::array(
            {FakeBox::recording("rec-1", camera, "s1", started, "live",
                                m_fixture.url("/live/playlist.m3u8"),
                                m_fixture.url("/vod/playlist.m3u8")),
             FakeBox::recording("rec-0", camera, "s0", earlier, "finished", "",
                                m_fixture.url("/vod/playlist.m3u8"))}));
        m_box.peer().scriptJson("/api/admin/info", 200, "{}");

        if (signedIn()) {
            // Playback handles belong to an account: the registry serves none without one.
            ServerAuthSession session;
            session.token = "token_1";
            session.userId = "user_1";
            m_auth->setSession(session);
        }
        ServiceReplacements::replace<AuthStateRepository>(m_locator, m_auth);
        ServiceReplacements::replace<OnlineStateRepository>(
            m_locator,
            std::make_shared<FakeOnlineStateRepository>(FakeOnlineStateRepository::online(
                ConnectedRecorderInfo{m_box.recorderId(), m_box.baseUrl()})));
        ServiceReplacements::replace<EntityVisibilityRepository>(
            m_locator, std::make_shared<FakeEntityVisibilityRepository>());
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const auto port = probe.serverPort();
        probe.close();
        m_locator.registerSingleton(
            std::make_shared<MediaServerPortRange>(MediaServerPortRange{port, 1}));
        // The box is found only as the DNS-SD service the scripted browser reports.
        ServiceReplacements::replace<BonjourScanner>(
            m_locator,
            std::make_shared<DnsSdRecorderScanner>(
                ScriptedDnsSd::factory(boxAnnounced() ? std::vector{ScriptedDnsSd::service(
                                                            "Box", {"127.0.0.1"}, m_box.port())}
                                                      : std::vector<DnsSdService>{}),
                qtTimerSource(), 200ms));
        ServiceReplacements::replace(m_locator,
                                     std::make_shared<RecorderDiscoveryReach>(
                                         RecorderDiscoveryReach{false, false, false, false}));
        auto &locator = m_locator;
        ServiceReplacements::replaceLazy<BoxDiscoverySource>(
            m_locator, [&locator]() -> std::shared_ptr<BoxDiscoverySource> {
                return locator.get<RecorderDiscovery>();
            });
        initialise(m_locator);
        if (signedIn()) {
            // A signed-in device takes a community box for its own only while it administers
            // it; otherwise the box belongs to another club.
            auto storing = m_locator.get<RecorderAdminTokenStore>()->storeToken(m_box.recorderId(),
                                                                                "admin-token-1");
            ASSERT_TRUE(runTask(std::move(storing)).ok());
        }
        ASSERT_TRUE(runTask(m_locator.get<MediaServer>()->start()).ok());
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("de").ok());
    }
    void TearDown() override
    {
        closeTestWindow(m_window);
        if (m_app)
            m_app->dispose();
        if (const auto repo = m_locator.getIfRegistered<BoxRepoImpl>())
            runTask(repo->close(), 10s);
        QTest::qWait(300);
    }

    /// Whether the App starts signed in.
    virtual bool signedIn() const { return false; }
    /// Whether the scripted DNS-SD browser finds the box.
    virtual bool boxAnnounced() const { return true; }

    QQuickItem *item(const QString &key) const { return findItem(*m_window, key); }

    /// The App's root in a window, the first discovery round over and the box connected as admin
    /// with its cameras and recordings.
    void startTheApp();
    /// The App started, its status button tapped, and the page the App built opened on the first
    /// ready camera.
    void openThePageFromTheButton();
    /// The App's box page while it is shown.
    BoxPageController *page() const { return m_app ? m_app->boxPage() : nullptr; }
    bool shows(const QString &key) const
    {
        const auto *found = item(key);
        return found && found->isVisible();
    }
    void screenshot(const QString &name) const
    {
        QTest::qWait(50);
        EXPECT_TRUE(saveScreenshot(*m_window, name)) << name.toStdString();
    }
    /// Waits until the video area shows a picture that is not black and the player rests, then
    /// saves it as `screenshot`. False when no frame came (the test is then skipped).
    bool waitForPicture(const QString &screenshot);

    FakeBox m_box;
    FixtureServer m_fixture;
    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    ServiceLocator m_locator;
    QQmlEngine m_engine;
    MethodChannelRegistry m_channels;
    App *m_app = nullptr;
    std::unique_ptr<QQuickWindow> m_window;
    /// How often the App opened the host's update flow.
    int m_updateFlows = 0;
};

void BoxEndToEndTest::startTheApp()
{
    m_app =
        App::run(m_engine, m_locator,
                 AppHostHooks{&m_channels, {}, [this] { ++m_updateFlows; }, qtTimerSource(), {}});
    ASSERT_TRUE(m_app);
    m_window = createAppRootWindow(m_engine, QStringLiteral("box_end_to_end_view_test"), 1000, 620);
    ASSERT_TRUE(m_window);
    auto *box = m_app->boxBloc();

    // Found and connected: as a member first, then as admin after the sign-in's token.
    ASSERT_TRUE(runUntil([&] { return box->connected() && m_app->splash()->overlayGone(); }, 30s))
        << boxDiscoveryStatusName(box->state().box.discoveryStatus);
    auto connecting = m_locator.get<ConnectToRecorderUseCase>()->call(
        m_box.recorderId(), "admin-token-1", m_box.baseUrl());
    ASSERT_TRUE(runTask(std::move(connecting), 15s).ok());
    ASSERT_TRUE(runUntil(
        [&] {
            return box->isAdmin() && box->isRecording() && !box->state().box.cameras.empty() &&
                   box->state().box.recordings.size() == 2;
        },
        15s))
        << "cameras: " << box->state().box.cameras.size();
}

void BoxEndToEndTest::openThePageFromTheButton()
{
    ASSERT_NO_FATAL_FAILURE(startTheApp());
    auto *button = item(QStringLiteral("box.status_button"));
    ASSERT_TRUE(button && button->isVisible() && button->isEnabled());
    EXPECT_EQ(button->property("tooltipText").toString(), "Recorder verbunden");
    EXPECT_EQ(page(), nullptr);
    clickCentre(*m_window, *button);
    ASSERT_TRUE(runUntil([&] { return item(QStringLiteral("box.video_content")) != nullptr; }));
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->pageBloc()->state().selectionKey(), "cam:1");
    // The rail's column places its buttons at polish time: a tap before that misses them.
    QTest::qWait(300);
}

bool BoxEndToEndTest::waitForPicture(const QString &screenshot)
{
    // The upper half of the video area: the controls of a recording lie along its bottom.
    auto *video = item(QStringLiteral("box.video_content"));
    const auto area = QRectF(video->mapToScene({0, 0}), QSizeF(video->width(), video->height() / 2))
                          .toRect()
                          .adjusted(4, 4, -4, 0);
    QImage frame;
    const bool drawn = runUntil(
        [&] {
            frame = m_window->grabWindow();
            return page()->playerStatus().isEmpty() && hasPicture(frame, area);
        },
        40s);
    if (!drawn && frame.isNull())
        return false;
    EXPECT_TRUE(drawn) << "player status " << page()->playerStatus().toStdString();
    EXPECT_TRUE(saveScreenshot(*m_window, screenshot));
    return true;
}

/// The same App signed in, with the second playback architecture switched on for this device.
class BoxEndToEndV2Test : public BoxEndToEndTest
{
protected:
    void SetUp() override
    {
        BoxEndToEndTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        auto settings = m_locator.get<SettingsRepo>();
        auto next = settings->current();
        next.featureOverrides.emplace_back("playbackV2", true);
        ASSERT_TRUE(runTask(settings->updateSettings(next)).ok());
        const auto registry = m_locator.get<PlaybackHandleRegistry>();
        ASSERT_TRUE(runUntil([&] { return registry->activeAccount().has_value(); }));
    }
    bool signedIn() const override { return true; }
};

/// The App as it starts on a network without a box: the DNS-SD browser finds nothing.
class AppWithoutBoxTest : public BoxEndToEndTest
{
protected:
    bool boxAnnounced() const override { return false; }
};

/// The same App signed in: the pages a box page can be covered by are open to it.
class AppBoxPageTest : public BoxEndToEndTest
{
protected:
    bool signedIn() const override { return true; }
};

} // namespace

TEST_F(AppBoxPageTest, TheBoxButtonOpensTheAppsBoxPageWhoseSettingsPanelReadsTheBox)
{
    m_box.peer().scriptJson("/api/admin/info", 200,
                            R"({"name":"Tribünenbox","email":"box@verein.example"})");
    ASSERT_NO_FATAL_FAILURE(openThePageFromTheButton());
    EXPECT_TRUE(shows(QStringLiteral("box.info_page")));
    EXPECT_TRUE(page()->canManage());
    tapWhenShown(*m_window, QStringLiteral("box.main_menu.config_button"));
    ASSERT_TRUE(runUntil(
        [&] {
            const auto *name = item(QStringLiteral("box_config.box.name_field"));
            return name && name->isVisible() && name->property("text").toString() == "Tribünenbox";
        },
        15s));
    EXPECT_EQ(item(QStringLiteral("box_config.box.email_field"))->property("text").toString(),
              "box@verein.example");
    screenshot(QStringLiteral("app_box_page_settings_de"));

    // The page's back button leaves it; the page opened again is built anew, and the container of
    // the one before goes then.
    QPointer<BoxPageController> built(page());
    tapWhenShown(*m_window, QStringLiteral("box.page.back_button"));
    EXPECT_TRUE(runUntil([&] {
        QTest::qWait(20);
        return !shows(QStringLiteral("box.info_page"));
    }));
    EXPECT_EQ(page(), nullptr);
    EXPECT_FALSE(m_app->boxPageOpen());
    m_app->showBoxInfoPage();
    ASSERT_TRUE(runUntil([&] { return shows(QStringLiteral("box.info_page")); }));
    EXPECT_NE(page(), nullptr);
    EXPECT_TRUE(built.isNull());
}

TEST_F(AppBoxPageTest, ABoxThatNeedsANewerAppOffersTheAppsUpdateFromTheBoxPage)
{
    m_box.peer().scriptJson("/api/info", 200,
                            nlohmann::ordered_json{{"node_id", m_box.recorderId()},
                                                   {"version", "9.0.0"},
                                                   {"min_app_build", 2'000'000'000}}
                                .dump());
    ASSERT_NO_FATAL_FAILURE(openThePageFromTheButton());
    ASSERT_TRUE(runUntil([&] { return shows(QStringLiteral("box.compatibility.store_button")); }));
    EXPECT_FALSE(shows(QStringLiteral("box.compatibility.update_button")));
    screenshot(QStringLiteral("app_box_page_app_too_old_de"));
    tapWhenShown(*m_window, QStringLiteral("box.compatibility.store_button"));
    EXPECT_TRUE(runUntil([&] { return m_updateFlows == 1; }));
    EXPECT_TRUE(shows(QStringLiteral("box.info_page")));
}

TEST_F(AppBoxPageTest, APagePushedOverTheBoxPageTakesItDownUntilItIsPoppedAgain)
{
    ASSERT_NO_FATAL_FAILURE(startTheApp());
    // A container deleted before its view's last delegate makes their bindings throw.
    QStringList pageWarnings;
    QObject listening;
    QObject::connect(&m_engine, &QQmlEngine::warnings, &listening,
                     [&](const QList<QQmlError> &warnings) {
                         for (const auto &warning : warnings)
                             pageWarnings.push_back(warning.toString());
                     });
    m_app->showBoxInfoPage();
    ASSERT_TRUE(runUntil([&] { return shows(QStringLiteral("box.info_page")); }));
    QPointer<QQuickItem> first = item(QStringLiteral("box.info_page"));
    QPointer<BoxPageController> firstContainer = m_app->boxPage();
    ASSERT_TRUE(firstContainer);

    // Covered: the page with its player and state goes, but stays open underneath. The waits
    // let deferred deletions run.
    const auto gone = [](const QPointer<QQuickItem> &page) {
        return runUntil([&] {
            QTest::qWait(20);
            return page.isNull();
        });
    };
    m_app->router()->push(QStringLiteral("/settings"));
    ASSERT_TRUE(gone(first));
    EXPECT_TRUE(m_app->boxPageOpen());
    EXPECT_EQ(m_app->boxPage(), nullptr);
    // The closed container goes after its view, not only when the next page is built.
    EXPECT_TRUE(runUntil([&] {
        QTest::qWait(20);
        return firstContainer.isNull();
    })) << "the closed box page container is kept";
    EXPECT_FALSE(shows(QStringLiteral("box.info_page")));
    screenshot(QStringLiteral("app_box_page_covered_de"));

    // Uncovered: built anew.
    m_app->router()->pop();
    ASSERT_TRUE(runUntil([&] { return shows(QStringLiteral("box.info_page")); }));
    QPointer<QQuickItem> second = item(QStringLiteral("box.info_page"));

    // Opening the box page while a pushed page covers it brings it on top again.
    m_app->router()->push(QStringLiteral("/settings"));
    ASSERT_TRUE(gone(second));
    m_app->showBoxInfoPage();
    ASSERT_TRUE(runUntil([&] { return shows(QStringLiteral("box.info_page")); }));
    m_app->router()->pop();
    EXPECT_TRUE(shows(QStringLiteral("box.info_page")))
        << "a pop below the page it lies over keeps it";

    m_app->closeBoxPage();
    ASSERT_TRUE(runUntil([&] { return !shows(QStringLiteral("box.info_page")); }));
    m_app->router()->push(QStringLiteral("/settings"));
    m_app->router()->pop();
    EXPECT_FALSE(m_app->boxPageOpen());
    EXPECT_FALSE(shows(QStringLiteral("box.info_page")));
    QTest::qWait(100);
    EXPECT_TRUE(pageWarnings.filter(QStringLiteral("TypeError")).isEmpty())
        << pageWarnings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(AppWithoutBoxTest, TheStatusButtonOfTheHomePageSaysNoRecorderIsOnTheNetwork)
{
    m_app = App::run(m_engine, m_locator, AppHostHooks{&m_channels, {}, {}, qtTimerSource(), {}});
    ASSERT_TRUE(m_app);
    QQmlComponent component(&m_engine);
    component.setData("import QtQuick\nimport Zavro\n"
                      "Window { width: 900; height: 600; visible: true\n"
                      "  AppRoot { anchors.fill: parent } }",
                      QUrl(QStringLiteral("qrc:/app_without_box_view_test.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
    ASSERT_TRUE(m_window) << component.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));

    // The first round ends without a box; the cover lifts once discovery has settled.
    ASSERT_TRUE(runUntil(
        [&] {
            return std::holds_alternative<BoxDiscoveryNotFound>(
                       m_app->boxBloc()->state().box.discoveryStatus) &&
                   m_app->splash()->overlayGone();
        },
        30s))
        << boxDiscoveryStatusName(m_app->boxBloc()->state().box.discoveryStatus);
    EXPECT_EQ(m_app->router()->routeName(), "HomeRoute");
    for (const char *code : {"de", "en"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(code).ok());
        QTest::qWait(100);
        auto *button = item(QStringLiteral("box.status_button"));
        ASSERT_TRUE(button && button->isVisible());
        EXPECT_FALSE(button->isEnabled());
        EXPECT_TRUE(findInItems(button, QStringLiteral("box.status_button.icon.work_off")));
        const auto *badge = findInItems(button, QStringLiteral("box.status_button.badge."));
        ASSERT_TRUE(badge);
        EXPECT_FALSE(badge->isVisible());
        EXPECT_EQ(button->property("tooltipText").toString().toStdString(),
                  std::string(code) == "de" ? "Kein Recorder im Netzwerk"
                                            : "No recorder on the network");
        // The disabled button still tells why when the pointer rests on it.
        const auto expected = button->property("tooltipText").toString();
        QTest::mouseMove(m_window.get(), QPoint(10, m_window->height() - 10));
        QTest::qWait(50);
        QTest::mouseMove(
            m_window.get(),
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        EXPECT_TRUE(runUntil([&] { return showsText(m_window->contentItem(), expected); }, 3s));
        EXPECT_TRUE(saveScreenshot(*m_window, QStringLiteral("app_without_box_%1").arg(code)));
    }
}

TEST_F(BoxEndToEndTest, ABoxFoundThroughDnsSdLeadsToItsPageWhereTheCameraPlays)
{
    ASSERT_NO_FATAL_FAILURE(openThePageFromTheButton());
    if (!waitForPicture(QStringLiteral("box_end_to_end_playing_de_light")))
        GTEST_SKIP() << "the scene graph grabbed no frame on this platform";
    ASSERT_TRUE(page()->player());
    ASSERT_TRUE(page()->player()->value().video);
    EXPECT_EQ(page()->player()->value().video->id, "box_camera_1");
    // Through the media server on loopback, not straight from the box.
    const auto serverPort = std::to_string(m_locator.get<MediaServer>()->port());
    EXPECT_NE(page()->player()->value().video->liveUrl.value_or("").find(":" + serverPort + "/"),
              std::string::npos)
        << page()->player()->value().video->liveUrl.value_or("");
    EXPECT_GT(m_fixture.liveRequests, 0);
    // The camera's picture keeps the display awake until the page goes.
    const auto keepAwake =
        std::dynamic_pointer_cast<ScreenSaverKeepAwake>(m_locator.get<KeepAwake>());
    ASSERT_TRUE(keepAwake);
    EXPECT_EQ(keepAwake->holders(), 1);
    m_app->closeBoxPage();
    // The page's view goes with a deferred delete, which a bare event loop turn leaves queued.
    EXPECT_TRUE(QTest::qWaitFor([&] { return keepAwake->holders() == 0; }, 10000))
        << keepAwake->holders();
}

TEST_F(BoxEndToEndV2Test, AChosenRecordingPlaysThroughItsPlaybackHandleUnderThePlayersControls)
{
    ASSERT_NO_FATAL_FAILURE(openThePageFromTheButton());

    const auto serverPort = std::to_string(m_locator.get<MediaServer>()->port());
    const auto handlePath = ":" + serverPort + "/playback/v1/";
    // The camera's running recording plays first, its archive and live edge both through the
    // handle's endpoints.
    if (!waitForPicture(QStringLiteral("box_end_to_end_camera_v2_de_light")))
        GTEST_SKIP() << "the scene graph grabbed no frame on this platform";
    {
        const auto &live = *page()->player()->value().video;
        EXPECT_EQ(live.id, "rec-1");
        EXPECT_NE(live.vodUrl.value_or("").find(handlePath), std::string::npos);
        EXPECT_NE(live.liveUrl.value_or("").find(handlePath), std::string::npos);
    }

    // The finished recording from the recordings menu, as a user picks it.
    tapWhenShown(*m_window, QStringLiteral("box.main_menu.recordings_button"));
    QTest::qWait(400);
    tapWhenShown(*m_window, QStringLiteral("box.recordings.tile.rec-0"));
    ASSERT_TRUE(runUntil(
        [&] {
            const auto *player = page()->player();
            return player && player->value().video && player->value().video->id == "rec-0";
        },
        20s));
    ASSERT_TRUE(
        runUntil([&] { return item(QStringLiteral("PlayerController[ZavroBox]")) != nullptr; }));
    if (!waitForPicture(QStringLiteral("box_end_to_end_recording_v2_de_light")))
        GTEST_SKIP() << "the scene graph grabbed no frame on this platform";

    // The handle's archive endpoint on the loopback media server, not the box's own URL, and
    // no live endpoint for a finished recording.
    const auto &video = *page()->player()->value().video;
    const auto vod = video.vodUrl.value_or("");
    EXPECT_NE(vod.find(handlePath), std::string::npos) << vod;
    EXPECT_FALSE(video.liveUrl.has_value()) << video.liveUrl.value_or("");
    EXPECT_TRUE(runUntil([&] { return page()->player()->duration() >= 2s; }, 20s))
        << page()->player()->duration().count();
}

TEST_F(BoxEndToEndTest, TheLivePictureNamesItsCameraAndSaysLiveAndAFinishedRecordingDoesNot)
{
    ASSERT_NO_FATAL_FAILURE(openThePageFromTheButton());
    const auto captionShown = [&] {
        const auto *name = item(QStringLiteral("box.video.camera_name"));
        return shows(QStringLiteral("box.video.live_label")) && name && name->isVisible() &&
               name->property("text").toString() == QString::fromUtf8("Tribüne");
    };
    ASSERT_TRUE(runUntil(captionShown)) << "the camera's live picture is not captioned";
    if (!waitForPicture(QStringLiteral("box_live_caption_de_light")))
        screenshot(QStringLiteral("box_live_caption_de_light"));

    auto settings = m_locator.get<SettingsRepo>();
    auto english = settings->current();
    english.language = AppLanguage::En;
    ASSERT_TRUE(runTask(settings->updateSettings(english)).ok());
    ASSERT_TRUE(runUntil([&] { return m_app->language() == QStringLiteral("en"); }));
    EXPECT_TRUE(captionShown());
    screenshot(QStringLiteral("box_live_caption_en_light"));

    // A recording the box finished is no live picture.
    tapWhenShown(*m_window, QStringLiteral("box.main_menu.recordings_button"));
    QTest::qWait(400);
    tapWhenShown(*m_window, QStringLiteral("box.recordings.tile.rec-0"));
    ASSERT_TRUE(runUntil([&] { return page()->pageBloc()->selectionKey() == "rec:rec-0"; }));
    EXPECT_TRUE(runUntil([&] { return !shows(QStringLiteral("box.video.live_caption")); }));
}

TEST_F(BoxEndToEndTest, APageAskingForTheBoxAdminSignInOpensTheAppsDialogForTheConnectedBox)
{
    ASSERT_NO_FATAL_FAILURE(startTheApp());
    EXPECT_FALSE(shows(QStringLiteral("box_auth.password_field")));
    // What the no-source screen of a live session asks through the registered opener.
    m_locator.get<BoxAdminSignInOpener>()->openForCurrentBox();
    EXPECT_TRUE(runUntil([&] { return shows(QStringLiteral("box_auth.password_field")); }));
    EXPECT_TRUE(m_app->adminSignIn()->shown());
}
