#include "tests/support/run_task.h"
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

const QString fixtureDir = QStringLiteral(ZAVRO_FIXTURES_DIR "/video_player/hls/");

QByteArray fixture(const QString &name)
{
    QFile file(fixtureDir + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Serves the checked-in HLS fixture on 127.0.0.1: the finished archive under /vod/ and, under
/// /live/, a playlist without an end that grows by one segment per request.
struct FixtureServer
{
    QHttpServer server;
    quint16 port = 0;
    int liveRequests = 0;

    FixtureServer()
    {
        server.route("/vod/<arg>", [](const QString &name) { return serve(name); });
        server.route("/live/<arg>", [this](const QString &name) {
            if (name != QLatin1String("playlist.m3u8"))
                return serveLiveSegment(name);
            return QHttpServerResponse("application/vnd.apple.mpegurl", livePlaylist());
        });
        port = server.listen(QHostAddress::LocalHost, 0);
    }
    /// A window of the newest three segments, one more per request, without end: the player
    /// reads past its first segments only while the stream keeps growing, as a box's does. The
    /// fixture's three segments repeat, each repeat marked as a discontinuity.
    QByteArray livePlaylist()
    {
        const int newest = 2 + liveRequests++;
        const int first = newest - 2;
        QByteArray playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n"
                              "#EXT-X-MEDIA-SEQUENCE:" +
                              QByteArray::number(first) +
                              "\n#EXT-X-DISCONTINUITY-SEQUENCE:" + QByteArray::number(first / 3) +
                              "\n";
        for (int i = first; i <= newest; ++i) {
            if (i % 3 == 0 && i > first)
                playlist += "#EXT-X-DISCONTINUITY\n";
            playlist += "#EXTINF:1.000000,\nlive_" + QByteArray::number(i) + ".ts\n";
        }
        return playlist;
    }
    static QHttpServerResponse serveLiveSegment(const QString &name)
    {
        static const QRegularExpression pattern(QStringLiteral("^live_(\\d{1,6})\\.ts$"));
        const auto match = pattern.match(name);
        if (!match.hasMatch())
            return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
        return serve(QStringLiteral("segment_%1.ts").arg(match.captured(1).toInt() % 3));
    }
    static QHttpServerResponse serve(const QString &name)
    {
        const auto body = fixture(name);
        if (body.isEmpty())
            return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
        const QByteArray type =
            name.endsWith(QLatin1String(".m3u8")) ? "application/vnd.apple.mpegurl" : "video/mp2t";
        return QHttpServerResponse(type, body);
    }
    std::string url(const std::string &path) const
    {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
};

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
