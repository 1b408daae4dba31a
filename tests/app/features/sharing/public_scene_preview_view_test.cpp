/*
 * Shows the public preview page of a shared scene in an offscreen window and checks which view
 * appears: player, countdown or message. A real player reads HLS fixtures over loopback, while
 * fakes answer for the server and the media server. Each test calls open(), which builds the
 * controller and then the page around it, and waits for an item by its key. The settle wait and
 * the countdown move only when a test advances m_timers. A separate table checks which thumbnail
 * addresses may be fetched.
 */
#include "app/features/sharing/public_scene_preview_controller.h"

#include "app/features/sharing/scene_preview_cubit.h"
#include "app/shared/l10n/app_translator.h"
#include "core/async/timer_source.h"
#include "core/config/app_config.h"
#include "data/services/inbox/http_hls_playlist_fetcher.h"
#include "domain/features/inbox/hls_mode_probe.h"
#include "video_player/facility/mpv_facility.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/video_player_library.h"

#include "tests/fakes/fake_media_server.h"
#include "tests/fakes/fake_server_repo.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_window.h"
#include "tests/video_player/fixture_server.h"

#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono;

namespace {

TEST(PublicScenePreviewThumbnail, OnlyHttpsFromTheCloudOrTheObjectStorageIsFetched)
{
    AppConfig config;
    config.apiBaseUrl = "https://api.zavro.app";
    config.objectStorageBaseUrl = "https://media.zavro.app";
    // The host must match as a whole and without regard to case: a configured host followed by a
    // further domain fails, as does one with a user name before it. The right host over plain http
    // fails too, and so does an empty text.
    const std::pair<const char *, bool> cases[] = {
        {"https://media.zavro.app/thumbs/a.jpg", true},
        {"https://API.zavro.app/v/1/thumb.jpg", true},
        {"http://media.zavro.app/thumbs/a.jpg", false},
        {"https://media.zavro.app.evil.example/a.jpg", false},
        {"https://user@media.zavro.app/a.jpg", false},
        {"https://192.168.1.1/a.jpg", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const auto &[url, allowed] : cases)
        EXPECT_EQ(
            PublicScenePreviewController::allowedThumbnail(std::string(url), config).has_value(),
            allowed)
            << url;
    EXPECT_FALSE(PublicScenePreviewController::allowedThumbnail(std::nullopt, config));
}

/// The preview page offscreen with the real player (no picture), the loopback HLS fixture passed
/// through the media server stand-in, and virtual time for the settle wait and the countdown.
class PublicScenePreviewViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Qt takes the graphics API for the windows made afterwards, so this has to come before
        // the first one. The software renderer needs no GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        // The message text and the screenshot names below are German.
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("de").ok());
        m_services.players = std::make_shared<VideoPlayerLibrary>(
            std::make_shared<MpvFacility>(MpvFacilityConfig{"libmpv", "null", "v", {}}),
            std::make_shared<ManualAppLifecycle>());
        m_services.server = m_server;
        m_media->passesSourcesThrough = true;
        m_services.mediaServer = m_media;
        // The probe gets timers of its own, so that activeTimers() on m_timers tells about the
        // page's waits and is not raised by the playlist poll.
        m_services.probe = std::make_shared<HlsModeProbe>(
            std::make_shared<HttpHlsPlaylistFetcher>(), seconds{10}, m_probeTimers);
    }
    void TearDown() override
    {
        // The page holds a plain pointer to the controller, so the window goes first. The wait
        // afterwards keeps the event loop running for work that is still ending once the
        // controller is released.
        closeTestWindow(m_window);
        m_controller.reset();
        QTest::qWait(300);
    }

    // The controller receives m_services here, so a test that adds a service must do it before
    // this call.
    void open(const std::string &playlist, double start, double duration)
    {
        // The fake server hands out the playlist address immediately, so the test's waiting is for
        // the player and the probe.
        m_server->answerAtOnce = Result<std::string>(m_fixture.url(playlist));
        ShareScenePayload payload;
        payload.sessionId = "s1";
        payload.videoId = "video_1";
        payload.startSeconds = start;
        payload.durationSeconds = duration;
        payload.title = "Tor in der 90. Minute";
        payload.sharerName = "Jonas Berger";
        // Not a host the App may fetch images from: the countdown shows no thumbnail.
        payload.thumbnailUrl = m_fixture.url("/thumb.jpg");
        m_controller =
            std::make_unique<PublicScenePreviewController>(payload, m_services, m_timers);
        m_window = createTestWindow(
            m_engine,
            {"public_scene_preview_view_test", 960, 540, "PublicScenePreviewController controller",
             " PublicScenePreviewPage { anchors.fill: parent; controller: host.controller }"},
            {{"controller", QVariant::fromValue(m_controller.get())}, {"dark", false}});
        // A failed ASSERT leaves only open(), not the test that called it; shows() therefore
        // checks for a missing window itself.
        ASSERT_TRUE(m_window);
    }
    bool shows(const QString &key) const
    {
        auto *found = m_window ? findItem(*m_window, key) : nullptr;
        return found && found->isVisible();
    }
    void shoot(const char *name)
    {
        // Gives the scene time to be drawn before the picture is taken.
        QTest::qWait(200);
        EXPECT_TRUE(saveScreenshot(
            *m_window,
            QStringLiteral("public_scene_preview_%1_de").arg(QString::fromLatin1(name))));
    }

    // Declared before the window so that it is destroyed after it: the items in the window belong
    // to this engine.
    QQmlEngine m_engine;
    FixtureServer m_fixture;
    PublicScenePreviewServices m_services;
    std::shared_ptr<FakeServerRepo> m_server = std::make_shared<FakeServerRepo>();
    std::shared_ptr<FakeMediaServer> m_media = std::make_shared<FakeMediaServer>();
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<ManualTimerSource> m_probeTimers = std::make_shared<ManualTimerSource>();
    std::unique_ptr<PublicScenePreviewController> m_controller;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

TEST_F(PublicScenePreviewViewTest, AFinishedRecordingShowsThePlayerWithTheCaption)
{
    open("/vod/playlist.m3u8", 0.5, 2);
    // The real player loads over HTTP in real time, hence the long limit.
    ASSERT_TRUE(runUntil([&] { return shows("sharing.preview.player"); }, seconds{20}));
    EXPECT_TRUE(shows("PublicScenePreviewControl"));
    EXPECT_TRUE(shows("sharing.preview.caption"));
    EXPECT_EQ(m_media->proxyRequests.back().primarySource, MediaSource::Server);
    EXPECT_EQ(m_media->proxyRequests.back().type, "HlsHevc");
    shoot("player");
}

TEST_F(PublicScenePreviewViewTest, ALiveStreamShortOfTheSceneCountsDown)
{
    open("/live/playlist.m3u8", 90, 10);
    // The active timer is the sign that the settle wait has begun. Virtual time advanced any
    // earlier would pass without effect, and the countdown would not come.
    ASSERT_TRUE(runUntil([&] { return m_timers->activeTimers() > 0; }, seconds{20}));
    m_timers->advance(milliseconds{800});
    ASSERT_TRUE(runUntil([&] { return shows("sharing.preview.countdown"); }));
    EXPECT_FALSE(shows("sharing.preview.countdown.thumbnail"));
    auto *time = findItem(*m_window, "sharing.preview.countdown.time");
    ASSERT_TRUE(time);
    // The scene starts at 90 s and the time shown is 90 s less the live position. That position
    // varies from run to run, so only the minute is checked; it holds for positions up to 30 s.
    EXPECT_TRUE(time->property("text").toString().startsWith("01:"))
        << time->property("text").toString().toStdString();
    shoot("countdown");
}

TEST_F(PublicScenePreviewViewTest, AMissingPlaylistShowsThatTheSceneIsGone)
{
    open("/vod/missing.m3u8", 0, 1);
    ASSERT_TRUE(runUntil([&] { return shows("sharing.preview.message"); }));
    auto *message = findItem(*m_window, "sharing.preview.message");
    EXPECT_EQ(message->property("text").toString(), "Diese Szene ist nicht mehr verfügbar.");
    shoot("unavailable");
}

TEST_F(PublicScenePreviewViewTest, ThePlayingSceneKeepsTheDisplayAwakeUntilThePreviewCloses)
{
    auto keepAwake = std::make_shared<CountingKeepAwake>();
    // Must be set before open(), which passes the services on.
    m_services.keepAwake = keepAwake;
    open("/vod/playlist.m3u8", 0.5, 2);
    ASSERT_TRUE(runUntil([&] { return shows("sharing.preview.player"); }, seconds{20}));
    // The player item may be visible before playback has really begun, so the count is waited for.
    EXPECT_TRUE(runUntil([&] { return keepAwake->count() == 1; }, seconds{10}))
        << keepAwake->count();
    // The window alone is closed here and the controller still exists, so the display must be let
    // go when the page closes, not when the controller is destroyed.
    closeTestWindow(m_window);
    QTest::qWait(100);
    EXPECT_EQ(keepAwake->count(), 0);
}
