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

struct RealPlayer
{
    FixtureServer server;
    MpvFacility facility{MpvFacilityConfig{"null", "null", "debug", {}}};
    ManualAppLifecycle lifecycle;
    std::unique_ptr<ZavroVideoPlayerControllerImpl> controller;
    RealPlayer()
    {
        controller = std::make_unique<ZavroVideoPlayerControllerImpl>(
            PlaybackGate{}, "real",
            VideoPlayerEnvironment{&facility, &lifecycle, PlayerClock::system(),
                                   qtProbeHttpClient()});
    }
    ~RealPlayer() { runTask(controller->disposeAsync(), 20s); }
};

} // namespace

TEST(MpvPlayback, PlaysSeeksReloadsReleasesAndDisposesTheFixture)
{
    LogCapture logs;
    RealPlayer p;
    ASSERT_NE(p.server.port, 0);
    auto &c = *p.controller;
    VideoInfo video{"fixture", {160, 90}};
    video.vodUrl = p.server.url("/vod/playlist.m3u8?token=SECRETSIG123");
    const auto loaded = runTask(c.load(video, std::nullopt, true), 20s);
    ASSERT_TRUE(loaded.ok()) << loaded.failure().toString();
    EXPECT_TRUE(runUntil([&] { return c.duration() > 0ms; }, 20s));
    EXPECT_TRUE(runUntil([&] { return c.vodPlayer()->isPlaying(); }, 20s));
    runTask(c.seekTo(2s));
    EXPECT_TRUE(
        runUntil([&] { return !c.isSeeking() && c.vodPlayer()->position() >= 1500ms; }, 20s));

    runTask(c.vodPlayer()->reload(true, true), 20s);
    EXPECT_TRUE(runUntil([&] { return c.vodPlayer()->duration() > 0ms; }, 20s));
    runTask(c.vodPlayer()->releaseRenderer(), 20s);
    EXPECT_EQ(c.vodPlayer()->status(), PlayerStatus::kNoSource);
    EXPECT_EQ(logs.all().find("SECRETSIG123"), std::string::npos);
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

    runTask(c.seekTo(500ms));
    EXPECT_TRUE(runUntil([&] { return !c.isSeeking() && !c.showsLivestream(); }, 20s));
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
    auto freeing = [](std::unique_ptr<NativePlayer> &owned, bool &done) -> QCoro::Task<> {
        co_await owned->stop();
        owned.reset();
        done = true;
    }(player, freed);
    EXPECT_TRUE(runUntil([&] { return freed; }, 20s));
    // Events still queued for the freed player are dropped with it.
    QCoreApplication::processEvents();
}
