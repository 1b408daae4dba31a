/*
 * Plays real media through the mpv facility and the full controller, from a fake RTSP camera and a
 * local HTTP server. Loading and other commands are awaited with runTask, while state that arrives
 * later through engine events is polled with runUntil, both mostly under generous time limits. The
 * tests cover a failed camera switch, the life of an archive from load to release, switching
 * between live and archive, and a player freed while its own command is resuming.
 */
#include "tests/fakes/fake_rtsp_camera.h"
#include "tests/support/run_task.h"
#include "tests/video_player/fixture_server.h"
#include "tests/video_player/player_test_support.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"
#include "video_player/facility/mpv_facility.h"
#include "video_player/lifecycle/app_lifecycle.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QRegularExpression>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// The controller holds pointers to the facility and the lifecycle, so it is declared after them
// and destroyed before them. The server comes first and outlives everything that may still read
// from it.
struct RealPlayer
{
    FixtureServer server;
    MpvFacility facility;
    ManualAppLifecycle lifecycle;
    std::unique_ptr<ZavroVideoPlayerControllerImpl> controller;
    /// `videoOutput` "libmpv" draws pictures a test can read through the render API.
    explicit RealPlayer(std::string videoOutput = "null")
        : facility(MpvFacilityConfig{std::move(videoOutput), "null", "debug", {}})
    {
        controller = std::make_unique<ZavroVideoPlayerControllerImpl>(
            PlaybackGate{}, "real",
            VideoPlayerEnvironment{&facility, &lifecycle, PlayerClock::system(),
                                   qtProbeHttpClient()});
    }
    // Disposal is asynchronous, so it is run to its end here, while all members still exist.
    ~RealPlayer() { runTask(controller->disposeAsync(), 20s); }
};

/// How many pixels of the current picture, drawn at 160x120, are lit; 0 when nothing is drawn.
int litPixels(VideoOutput &output)
{
    constexpr int width = 160;
    constexpr int height = 120;
    std::vector<std::uint32_t> pixels(std::size_t{width} * height, 0);
    // The stride is given in bytes: 160 pixels of 4 bytes are 640.
    if (!output.renderFrame(width, height, width * sizeof(std::uint32_t), pixels.data()))
        return 0;
    int lit = 0;
    for (const auto pixel : pixels) {
        // The weights 11, 16 and 5 add up to 32, so white stays 255. Full green gives 127 and
        // counts as lit; full blue gives 39 and does not.
        const auto grey =
            (((pixel >> 16) & 0xff) * 11 + ((pixel >> 8) & 0xff) * 16 + (pixel & 0xff) * 5) / 32;
        lit += grey > 60 ? 1 : 0;
    }
    return lit;
}

} // namespace

TEST(MpvPlayback, ALiveCameraSwitchedToAnAddressThatDoesNotOpenShowsTheErrorAndNotItsLastPicture)
{
    FakeRtspCamera camera;
    // Where the camera cannot run, the test is skipped with its reason and does not fail.
    if (!camera.running())
        GTEST_SKIP() << camera.problem();
    struct Case
    {
        const char *name;
        std::string url;
    };
    const Case cases[] = {
        {"a path the camera does not serve", camera.url("nothing_here")},
        {"a port nothing listens on", "rtsp://127.0.0.1:9/cam1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new player for each case, so every switch starts from a camera picture that was really
        // shown.
        RealPlayer p("libmpv");
        auto &player = *p.controller;
        VideoInfo live{"camera", {320, 240}};
        live.liveUrl = camera.url();
        const auto loaded = runTask(player.load(live, std::nullopt, true), 30s);
        ASSERT_TRUE(loaded.ok()) << loaded.failure().toString();
        // The output is looked up anew at each call, because the visible player and its output can
        // change with a load. No output counts as no lit pixels.
        const auto picture = [&] {
            const auto output = player.visiblePlayer()->controller();
            return output ? litPixels(*output) : 0;
        };
        // The camera's moving ball lights a few dozen of them.
        ASSERT_TRUE(runUntil([&] { return picture() > 20; }, 20s)) << "the camera's picture";

        VideoInfo gone{"gone", {320, 240}};
        gone.liveUrl = c.url;
        const auto failed = runTask(player.load(gone, std::nullopt, true), 30s);
        EXPECT_FALSE(failed.ok());
        // The id is checked along with the status, so that the failure is known to belong to the
        // new video and not to the camera before it.
        EXPECT_TRUE(runUntil(
            [&] {
                const auto &value = player.value();
                return value.status == ZavroVideoPlayerStatus::kFailure && value.video &&
                       value.video->id == "gone";
            },
            20s))
            << zavroVideoPlayerStatusName(player.value().status);
        // This has weight only because more than 20 lit pixels were seen before the switch.
        EXPECT_EQ(picture(), 0) << "the old camera's last picture stays on screen";
    }
}

TEST(MpvPlayback, PlaysSeeksReloadsReleasesAndDisposesTheFixture)
{
    // Created before the player and destroyed after it, so the capture spans the player's whole
    // life.
    LogCapture logs;
    RealPlayer p;
    // Port 0 means that the server could not listen.
    ASSERT_NE(p.server.port, 0);
    auto &c = *p.controller;
    VideoInfo video{"fixture", {160, 90}};
    video.vodUrl = p.server.url("/vod/playlist.m3u8?token=SECRETSIG123");
    const auto loaded = runTask(c.load(video, std::nullopt, true), 20s);
    ASSERT_TRUE(loaded.ok()) << loaded.failure().toString();
    EXPECT_TRUE(runUntil([&] { return c.duration() > 0ms; }, 20s));
    EXPECT_TRUE(runUntil([&] { return c.vodPlayer()->isPlaying(); }, 20s));
    runTask(c.seekTo(2s));
    // Half a second of tolerance: a seek to 2 s may land a little before its target.
    EXPECT_TRUE(
        runUntil([&] { return !c.isSeeking() && c.vodPlayer()->position() >= 1500ms; }, 20s));

    runTask(c.vodPlayer()->reload(true, true), 20s);
    EXPECT_TRUE(runUntil([&] { return c.vodPlayer()->duration() > 0ms; }, 20s));
    runTask(c.vodPlayer()->releaseRenderer(), 20s);
    EXPECT_EQ(c.vodPlayer()->status(), PlayerStatus::kNoSource);
    EXPECT_EQ(logs.all().find("SECRETSIG123"), std::string::npos);
    // Shows that engine lines were captured at all; without them the search for the token would
    // pass on an empty log.
    EXPECT_TRUE(logs.contains("[MPV]"));
}

TEST(MpvPlayback, AGrowingPlaylistSwitchesBetweenLiveAndArchive)
{
    RealPlayer p;
    ASSERT_NE(p.server.port, 0);
    auto &c = *p.controller;
    VideoInfo video{"growing", {160, 90}};
    video.liveUrl = p.server.url("/live/playlist.m3u8");
    video.vodUrl = p.server.url("/vod/playlist.m3u8");
    video.growing = true;
    // The live timeline runs from the recording's start: ten seconds in, the archive's first
    // second lies well behind the live edge.
    video.startTime = std::chrono::system_clock::now() - 10s;
    const auto loaded = runTask(c.load(video, std::nullopt, true), 30s);
    ASSERT_TRUE(loaded.ok()) << loaded.failure().toString();
    EXPECT_TRUE(c.showsLivestream());
    EXPECT_TRUE(runUntil([&] { return c.livePlayer()->isPlaying(); }, 20s));

    // With the start ten seconds ago, 500 ms lies about 9.5 s behind the live edge, so the seek
    // has to leave the live player for the archive.
    runTask(c.seekTo(500ms));
    EXPECT_TRUE(runUntil([&] { return !c.isSeeking() && !c.showsLivestream(); }, 20s));
    // The fixture has three segments of one second each.
    EXPECT_EQ(c.vodPlayer()->duration(), 3s);
    EXPECT_TRUE(runUntil([&] { return c.vodPlayer()->position() >= 400ms; }, 20s));

    runTask(c.showLivestream(), 20s);
    EXPECT_TRUE(c.showsLivestream());
    EXPECT_TRUE(runUntil([&] { return c.livePlayer()->isPlaying(); }, 20s));
}

TEST(MpvPlayback, APlayerFreedWhereACommandResumesEndsItsEventDrainQuietly)
{
    // A command's reply resumes its awaiter inside the engine's event drain; an owner that
    // frees the player there must not leave the drain reading freed memory.
    MpvFacility facility{MpvFacilityConfig{"null", "null", "warn", {}}};
    auto player = facility.createPlayer();
    bool freed = false;
    // The lambda captures nothing and takes references as parameters. Its closure is a temporary
    // that is gone after this statement, while the coroutine is still suspended; captures would
    // die with it, but the parameters refer to locals of the test.
    auto freeing = [](std::unique_ptr<NativePlayer> &owned, bool &done) -> QCoro::Task<> {
        co_await owned->stop();
        // Runs while stop() is resuming this coroutine, so the player is destroyed below its own
        // call.
        owned.reset();
        done = true;
    }(player, freed);
    EXPECT_TRUE(runUntil([&] { return freed; }, 20s));
    // Events still queued for the freed player are dropped with it.
    QCoreApplication::processEvents();
}
