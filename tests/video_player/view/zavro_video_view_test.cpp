/*
 * Plays a fixture HLS playlist from a local HTTP server through a real libmpv player and checks
 * that the view draws it. The window and view live in an inner scope, so they are gone before the
 * controller is disposed. Visibility and the keep-awake count are checked together through
 * loading, a source error, a second load and detaching the controller. Where libmpv cannot start
 * or no frame can be grabbed, the test is skipped instead of failed.
 */
#include "tests/support/run_task.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"
#include "video_player/facility/mpv_facility.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/view/zavro_video_view.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <iostream>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// Samples every third pixel both ways, 54 x 30 = 1620 samples for a 160 x 90 image. A grey level
// of 40 or less counts as black, and a null image has no pixels to visit, so it gives false.
bool hasPicture(const QImage &image)
{
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            if (qGray(image.pixel(x, y)) > 40)
                return true;
        }
    }
    return false;
}

} // namespace

TEST(ZavroVideoView, ShowsAFrameOfThePlayingVideo)
{
    // The engine's software render API draws into the scene graph; the scene graph itself
    // renders in software, so neither needs OpenGL.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QHttpServer server;
    server.route("/vod/<arg>", [](const QString &name) {
        // One route serves the playlist and its segments, since both lie in the same directory.
        QFile file(QStringLiteral(ZAVRO_FIXTURES_DIR "/video_player/hls/") + name);
        if (!file.open(QIODevice::ReadOnly))
            return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
        return QHttpServerResponse(name.endsWith(QLatin1String(".m3u8"))
                                       ? QByteArray("application/vnd.apple.mpegurl")
                                       : QByteArray("video/mp2t"),
                                   file.readAll());
    });
    // Port 0 lets the system pick a free port; a result of 0 means that listening failed.
    const auto port = server.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);

    std::unique_ptr<MpvFacility> facility;
    try {
        facility = std::make_unique<MpvFacility>(MpvFacilityConfig{"libmpv", "null", "v", {}});
        // The player is dropped at once: creating it here makes a failure surface inside the try,
        // where it leads to a skip.
        facility->createPlayer();
    } catch (const std::exception &e) {
        GTEST_SKIP() << "libmpv cannot render here: " << e.what();
    }
    ManualAppLifecycle lifecycle;
    CountingKeepAwake keepAwake;
    auto controller = std::make_unique<ZavroVideoPlayerControllerImpl>(
        PlaybackGate{}, "view",
        VideoPlayerEnvironment{facility.get(), &lifecycle, PlayerClock::system(),
                               qtProbeHttpClient()});
    {
        QQuickWindow window;
        window.resize(160, 90);
        ZavroVideoView view(window.contentItem());
        view.setSize(QSizeF(160, 90));
        view.setController(controller.get(), &keepAwake);
        // Nothing loaded: no picture, no room taken, and the display may sleep.
        EXPECT_FALSE(view.isVisible());
        EXPECT_EQ(keepAwake.count(), 0);
        window.show();

        VideoInfo video{"fixture", {160, 90}};
        video.vodUrl = "http://127.0.0.1:" + std::to_string(port) + "/vod/playlist.m3u8";
        const auto loaded = runTask(controller->load(video, std::nullopt, true), 20s);
        ASSERT_TRUE(loaded.ok()) << loaded.failure().toString();
        QImage frame;
        // A finished load does not promise a drawn frame, so a fresh one is grabbed until it shows
        // something.
        const bool drawn = runUntil(
            [&] {
                frame = window.grabWindow();
                return hasPicture(frame);
            },
            20s);
        // Only a null frame skips; a frame that was grabbed but stayed dark fails the check below.
        if (!drawn && frame.isNull())
            GTEST_SKIP() << "the scene graph grabbed no frame on this platform";
        EXPECT_TRUE(drawn);
        EXPECT_TRUE(view.isVisible());
        EXPECT_EQ(keepAwake.count(), 1);

        // A source error clears the video: the view goes and lets the display sleep, and the
        // next video brings both back.
        controller->setSourceError(Failure::notAvailable("no source"));
        EXPECT_FALSE(view.isVisible());
        EXPECT_EQ(keepAwake.count(), 0);
        ASSERT_TRUE(runTask(controller->load(video, std::nullopt, true), 20s).ok());
        EXPECT_TRUE(view.isVisible());
        EXPECT_EQ(keepAwake.count(), 1);
        // Detaching while the video is still loaded must also release the display.
        view.setController(nullptr);
        EXPECT_EQ(keepAwake.count(), 0);
    }
    runTask(controller->disposeAsync(), 20s);
}
